#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <utility>

// One value written into a cell: a text, kept as it is (never read as a number, a date or a
// formula), or an amount of money in the currency type of spreadsheet automation, a whole number of
// ten-thousandths of a rouble, shown in the Russian currency format.
struct CellValue {
    enum class Kind { Text, Money };
    Kind kind = Kind::Text;
    QString text;
    qint64 money = 0;

    static CellValue ofText(QString text) { return {Kind::Text, std::move(text), 0}; }
    static CellValue ofMoney(qint64 tenThousandths) { return {Kind::Money, QString(), tenThousandths}; }
    double moneyAmount() const { return double(money) / 10000.0; }

    friend bool operator==(const CellValue &, const CellValue &) = default;
};

// A spreadsheet application as the exports drive it, one call for each step of its automation:
// the application object, its new workbook and the cells of that workbook's first worksheet. A call
// that fails throws a Failure with a message for the user.
class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;

    // Whether the workbooks run their own event handlers (macros).
    virtual void setEnableEvents(bool on) = 0;
    // Whether the application and its workbook are shown. Shown, the workbook comes with its menus
    // and toolbars; without a workbook the application shows its own start window.
    virtual void setVisible(bool on) = 0;
    // A new, untitled workbook made from the template workbook at this full path; the template
    // file itself is never written.
    virtual void addWorkbook(const QString &templatePath) = 0;
    // The first worksheet of the first workbook, the one just added, receives the cells.
    virtual void selectFirstWorksheet() = 0;
    // The cell at this row and column, both counted from 1 (row 6, column 1 is A6).
    virtual void setCell(int row, int column, const CellValue &value) = 0;
    // Whether the application asks the user before it acts on its own.
    virtual void setDisplayAlerts(bool on) = 0;
};

// Where the application objects come from: each export creates one of its own.
class SpreadsheetApplications {
public:
    virtual ~SpreadsheetApplications() = default;
    // A new application object; throws a Failure when no spreadsheet application can be started.
    virtual std::unique_ptr<Spreadsheet> create() = 0;
};
