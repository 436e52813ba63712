#pragma once

// The object names of the report controls. Tests, assistive technology and the stored settings
// find the controls by these names, so they never change; the C++ names say the roles.
namespace ReportObjectNames {

// The print buttons and the grid printers.
inline constexpr char printStockListButton[] = "SpeedButton1";
inline constexpr char printInvoiceButton[] = "SpeedButton9";
inline constexpr char printInvoiceListButton[] = "SpeedButton11";
inline constexpr char printGoodsButton[] = "SpeedButton12";
inline constexpr char stockListPrinter[] = "PrintDBGridEh1";
inline constexpr char journalPrinter[] = "PrintDBGridEh3";

// The export buttons.
inline constexpr char exportStockListButton[] = "SpeedButton2";
inline constexpr char exportInvoiceButton[] = "SpeedButton10";
inline constexpr char exportInvoiceListButton[] = "SpeedButton13";
inline constexpr char exportGoodsButton[] = "SpeedButton14";

// The group "Результаты" beside the journal.
inline constexpr char resultsBox[] = "GroupBoxResults";
inline constexpr char startDate[] = "DBDateTimeEditEh1";
inline constexpr char endDate[] = "DBDateTimeEditEh2";
inline constexpr char senderBox[] = "DBLookupComboboxEh3";
inline constexpr char recipientBox[] = "DBLookupComboboxEh8";

} // namespace ReportObjectNames
