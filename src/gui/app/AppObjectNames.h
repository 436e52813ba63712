#pragma once

// The object names of the main window and of the frame of its pages. Tests, assistive technology
// and the stored settings find the controls by these names, so they never change; the C++ names
// say the roles.
namespace AppObjectNames {

inline constexpr char mainWindow[] = "TForm1";
inline constexpr char pages[] = "PageControl1";
inline constexpr char stockPage[] = "TabSheet1";
inline constexpr char journalPage[] = "TabSheet10";
inline constexpr char backupPage[] = "TabSheet2";
inline constexpr char settingsPage[] = "TabSheet3";

// The tab "Склад": the stock list at the left, the pending invoice and the current record at the right.
inline constexpr char stockSplitter[] = "RxSplitter1";
inline constexpr char stockListPanel[] = "SecretPanel2";
inline constexpr char refreshButton[] = "SpeedButton15";
inline constexpr char stockButtonRow[] = "StockButtonRow";
inline constexpr char rightPanel[] = "SecretPanel1";
inline constexpr char rightPanelLayout[] = "SecretPanel1Layout";

} // namespace AppObjectNames
