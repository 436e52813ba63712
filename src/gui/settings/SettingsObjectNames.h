#pragma once

// The object names of the controls of the tab "Настройки". Tests, assistive technology and the
// stored settings find the controls by these names, so they never change; the C++ names say the
// roles.
namespace SettingsObjectNames {

inline constexpr char settingsArea[] = "SettingsArea";
inline constexpr char separator[] = "Bevel1";

// The reference lists at the left: a tab control with a list grid on each of its first six pages.
inline constexpr char referenceListsPart[] = "ReferenceListsPart";
inline constexpr char referenceListTabs[] = "PageControl2";
inline constexpr char categoryListGrid[] = "DBGridEh2";
inline constexpr char sectionListGrid[] = "DBGridEh3";
inline constexpr char makerListGrid[] = "DBGridEh5";
inline constexpr char countryListGrid[] = "DBGridEh6";
inline constexpr char senderListGrid[] = "DBGridEh11";
inline constexpr char recipientListGrid[] = "DBGridEh4";
inline constexpr char columnsPage[] = "TabSheetColumns";
inline constexpr char columnsScroll[] = "TabSheetColumnsScroll";
inline constexpr char renameEdit[] = "Edit2";
inline constexpr char renameButton[] = "SpeedButton4";

// The settings at the right.
inline constexpr char settingsPart[] = "SettingsRight";
inline constexpr char databasePicker[] = "FilenameEdit1";
// The database server of the server mode, and the button that checks it.
inline constexpr char serverEdit[] = "ServerConnectionEdit";
inline constexpr char serverCheckButton[] = "ServerCheckButton";
inline constexpr char backupOnBox[] = "CheckBox9";
inline constexpr char backupAgeSpin[] = "RxSpinEdit2";
inline constexpr char invoicesOnBox[] = "CheckBox15";
inline constexpr char invoiceAgeSpin[] = "RxSpinEdit1";
inline constexpr char stockOnBox[] = "CheckBox17";
inline constexpr char stockAgeSpin[] = "RxSpinEdit3";
inline constexpr char gridOptions[] = "GridOptions";

} // namespace SettingsObjectNames
