#pragma once

// The object names of the stock controls. Tests, assistive technology and the stored settings
// find the controls by these names, so they never change; the C++ names say the roles.
namespace StockObjectNames {

// The stock list of the tab "Склад".
inline constexpr char stockGrid[] = "DBGridEh1";
inline constexpr char hideSoldOutBox[] = "CheckBox1"; // "Убрать нулевые значения"

// The group box "Текущая запись".
inline constexpr char currentRecordPanel[] = "GroupBox1";
inline constexpr char categoryEdit[] = "DBLookupComboboxEh2";
inline constexpr char nameEdit[] = "DBEditEh2";
inline constexpr char sectionEdit[] = "DBLookupComboboxEh4";
inline constexpr char articleEdit[] = "DBEditEh1";
inline constexpr char makerEdit[] = "DBLookupComboboxEh6";
inline constexpr char countryEdit[] = "DBLookupComboboxEh7";
inline constexpr char quantityEdit[] = "DBNumberEditEh2";
inline constexpr char priceEdit[] = "DBNumberEditEh1";
inline constexpr char updateRecordButton[] = "SpeedButton6";
inline constexpr char removeLineButton[] = "SpeedButton7";
inline constexpr char addLineButton[] = "SpeedButton8";

// The date dialog "Фильтрация накладных" and the context menu that opens it.
inline constexpr char dateDialog[] = "TForm3";
inline constexpr char calendar[] = "MonthCalendar1";
inline constexpr char filterByDayButton[] = "SpeedButton11";
inline constexpr char filterByDayItem[] = "N2";  // "Применить фильтрацию по дате"
inline constexpr char cancelFilterItem[] = "N1"; // "Отменить фильтрацию"

// The display options on the tab "Настройки": the boxes that show the stock list's columns...
inline constexpr char categoryColumnBox[] = "CheckBox10";
inline constexpr char sectionColumnBox[] = "CheckBox2";
inline constexpr char articleColumnBox[] = "CheckBox3";
inline constexpr char makerColumnBox[] = "CheckBox4";
inline constexpr char countryColumnBox[] = "CheckBox5";
inline constexpr char quantityColumnBox[] = "CheckBox6";
inline constexpr char priceColumnBox[] = "CheckBox7";
inline constexpr char totalColumnBox[] = "CheckBox8";
inline constexpr char dateColumnBox[] = "CheckBox12";
// ...and the grid options.
inline constexpr char autoFitWidthsBox[] = "CheckBox11";
inline constexpr char rowColoursBox[] = "CheckBox13";
inline constexpr char freezeNameBox[] = "CheckBox14";
inline constexpr char totalsRowBox[] = "CheckBox16";

} // namespace StockObjectNames
