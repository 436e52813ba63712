#pragma once

// The object names of the invoice controls. Tests, assistive technology and the stored settings
// find the controls by these names, so they never change; the C++ names say the roles.
namespace InvoiceObjectNames {

// The pending invoice in the right-hand panel of the tab "Склад".
inline constexpr char pendingInvoice[] = "PendingInvoice";
inline constexpr char modeCaption[] = "Label18";
inline constexpr char pendingGrid[] = "DBGridEh7";
inline constexpr char senderLabel[] = "Label11";
inline constexpr char senderEdit[] = "DBLookupComboboxEh5";
inline constexpr char recipientLabel[] = "Label1";
inline constexpr char recipientEdit[] = "DBLookupComboboxEh1";
inline constexpr char receiptButton[] = "SpeedButton17";
inline constexpr char shipmentButton[] = "SpeedButton18";
inline constexpr char closeButton[] = "SpeedButton19";
inline constexpr char postButton[] = "SpeedButton20";

// The tab "Накладные": the journal above the lines of its current invoice.
inline constexpr char journalSplitter[] = "RxSplitter2";
inline constexpr char journalPanel[] = "SecretPanel4";
inline constexpr char journalGrid[] = "DBGridEh10";
inline constexpr char journalSide[] = "JournalSide";
inline constexpr char linesPanel[] = "SecretPanel3";
inline constexpr char linesGrid[] = "DBGridEh9";

} // namespace InvoiceObjectNames
