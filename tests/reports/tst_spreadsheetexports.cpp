/*
 * Drives four spreadsheet exports of the main window (stock list, current invoice, list of
 * invoices, list of goods) against a recorder that stands in for the spreadsheet application. A
 * test fills the folder with records, opens the window, runs an export and then compares the
 * recorded calls and cells. Message boxes write into the same record of calls, so the order of a
 * failure, the showing of the workbook and its message can be checked in one list. Records go into
 * the folder before start(), and init() renews the folder and the record before every test and
 * data row.
 */
#include "ExportFixture.h"
#include "RecordingSpreadsheets.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/reports/ResultsBox.h"
#include "gui/reports/SpreadsheetExports.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/DateEdit.h"
#include "reports/LibreOfficeCalc.h"
#include "reports/PeriodSelection.h"
#include "reports/SpreadsheetExport.h"

#include <QComboBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

// Message boxes that also enter what they show into the spreadsheet's record of calls, so that a
// test sees which came first.
class TimelineBoxes : public ScriptedMessageBoxes {
public:
    // Not owned. It points at the recorder's list of calls; while it is null the boxes are
    // scripted as usual and enter nothing there.
    QStringList *timeline = nullptr;
    void error(const QString &text) override
    {
        // The base class still handles the box, so boxes.errors() and the timeline both hear of
        // the same message.
        ScriptedMessageBoxes::error(text);
        if (timeline)
            *timeline << QStringLiteral("Box ") + text;
    }
};

// The list of invoices and the list of goods show this text for an empty date and equally for a
// missing application, a missing template or a failing cell, as the rows of failures_data() show.
const QString wrongDates = QStringLiteral("Укажите правильно даты!");

// Takes UTF-8, so that Cyrillic literals can be written plainly in the tables of expected cells.
CellValue text(const char *value)
{
    return CellValue::ofText(QString::fromUtf8(value));
}

} // namespace

// The exports through the main window, with a spreadsheet application that records every call.
class SpreadsheetExportsTest : public WindowTest<TimelineBoxes> {
    Q_OBJECT

    RecordingSpreadsheets spreadsheets;

    // The recorder can be put in place only once the window exists, hence the order. Tests that
    // want the program's own way of finding an application call startWindow() instead.
    void start()
    {
        startWindow();
        prepareExports(*window, spreadsheets);
    }
    // Valid only after the window has been created.
    SpreadsheetExports &exports() { return *window->spreadsheetExports(); }
    QString beside(const QString &fileName) const { return folder->path() + QLatin1Char('/') + fileName; }
    // The frame's calls around the cells of an export made from the template.
    QStringList frameFor(const QString &templateName) const
    {
        // The order matters, because the tests compare the whole list: the template is opened by
        // its full path in the test folder, and the application becomes visible last, after alerts
        // are switched off.
        return {QStringLiteral("EnableEvents false"),
                QStringLiteral("Visible false"),
                QStringLiteral("Workbooks.Add ") + beside(templateName),
                QStringLiteral("Worksheet 1"),
                QStringLiteral("DisplayAlerts false"),
                QStringLiteral("Visible true")};
    }
    // Runs the handler of the export button with this object name.
    void runExport(const QString &button)
    {
        // Proves that the button exists under this name; the handler is then called directly,
        // without a click. Real clicks are tested in buttonsStandBesideTheirReports().
        auto *target = window->findChild<QToolButton *>(button);
        QVERIFY(target);
        // Pairs object names with member functions, so that a data row can choose an export by a
        // plain string. A new export button needs an entry here before a data row can name it.
        const std::pair<const char *, void (SpreadsheetExports::*)()> handlers[] = {
            {"SpeedButton2", &SpreadsheetExports::exportStockList},
            {"SpeedButton10", &SpreadsheetExports::exportInvoice},
            {"SpeedButton13", &SpreadsheetExports::exportInvoiceList},
            {"SpeedButton14", &SpreadsheetExports::exportGoods},
        };
        for (const auto &[name, handler] : handlers) {
            if (button == QLatin1String(name)) {
                (exports().*handler)();
                // Leaves before the QFAIL below, which is reached only by a name that is not in
                // the table.
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no export button %1").arg(button)));
    }
    // The cells are written after the worksheet is taken and before the application is shown.
    void verifyCellsInsideTheFrame()
    {
        // Callers compare frameCalls() first, so both markers are known to be in the list here.
        // indexOf() finds the first occurrence, which makes this a check for a record holding a
        // single export.
        const QStringList &calls = spreadsheets.calls;
        for (int index = 0; index < calls.size(); ++index) {
            if (calls[index].startsWith(QLatin1String("Cells ")))
                QVERIFY2(index > calls.indexOf(QStringLiteral("Worksheet 1"))
                             && index < calls.indexOf(QStringLiteral("DisplayAlerts false")),
                         qPrintable(calls[index]));
        }
    }

private slots:
    // Qt Test runs this before each test function and again before each of its data rows, so no
    // row sees the calls or the injected failures of another.
    void init()
    {
        makeFolder();
        // Assigning a fresh value clears calls, cells and failure settings but keeps the object
        // where it is, so pointers to it and to its list stay good.
        spreadsheets = RecordingSpreadsheets();
        boxes.timeline = &spreadsheets.calls;
    }
    // Runs after a failed test too, so a window is not left open for the next one.
    void cleanup() { closeWindow(); }

    void stockListFromRowSix()
    {
        // Fills every column with a different value, so that two swapped columns would show up in
        // the comparison.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2.5, 1234.5678, QStringLiteral("2004-01-26"),
                         QStringLiteral("Зима"), QStringLiteral("A-1"), QStringLiteral("Фабрика"), QStringLiteral("Россия"));
        // A name that looks like a formula: it has to arrive as text, not as something the
        // spreadsheet would calculate.
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("=1+1"), 12345.5, 0.5, QStringLiteral("2004-02-01"));
        start();
        // Moves off the first record; otherwise the check at the end, that the list is back on row
        // 0, would prove nothing.
        window->stockLists().list.moveTo(1);
        exports().exportStockList();

        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Отчёт.xls")));
        verifyCellsInsideTheFrame();
        QCOMPARE(spreadsheets.rows(), (QList<int>{6, 7}));
        // Expected cells in column order. The quantity is text with a decimal comma, while the
        // price is money in ten-thousandths: 1234.5678 becomes 12345678.
        const QList<CellValue> first{text("Обувь"),     text("Сапоги"), text("Зима"), text("A-1"),
                                     text("Фабрика"),   text("Россия"), text("2,5"),  CellValue::ofMoney(12345678),
                                     text("26.01.2004")};
        // Spreadsheet columns count from 1 and the list from 0, hence the index of column - 1.
        for (int column = 1; column <= 9; ++column)
            QCOMPARE(spreadsheets.cells.value({6, column}), first[column - 1]);
        QCOMPARE(spreadsheets.cells.value({7, 2}), text("=1+1"));
        // The general number form has no thousands separator.
        QCOMPARE(spreadsheets.cells.value({7, 7}), text("12345,5"));
        // 0.5 in ten-thousandths is 5000.
        QCOMPARE(spreadsheets.cells.value({7, 8}), CellValue::ofMoney(5000));
        // Put back on its first record after the export.
        QCOMPARE(window->stockLists().list.currentRow(), 0);
    }

    void stockListAsFiltered()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 1, 1);
        start();
        // Sets the filter through the grid and then applies it, as two separate steps. One of the
        // two records is left, and it lands in row 6, without a gap for the hidden one.
        window->stockList()->grid()->setFilterText(QStringLiteral("Name"), QStringLiteral("Чай"));
        window->stockList()->applyFilterRow();
        exports().exportStockList();
        QCOMPARE(spreadsheets.rows(), QList<int>{6});
        QCOMPARE(spreadsheets.text(6, 1), QStringLiteral("Чай"));
    }

    // With no records the export still goes through the full frame: the template is opened and
    // shown with no cell written and no message.
    void emptyStockListOpensTheWorkbook()
    {
        start();
        exports().exportStockList();
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Отчёт.xls")));
        QVERIFY(spreadsheets.cells.isEmpty());
        QVERIFY(boxes.shown.isEmpty());
    }

    void currentInvoiceWithItsHeader()
    {
        // The code is returned by the fixture because it becomes the invoice number in the title
        // expected below.
        const int code = addInvoiceOfTwoLines(*folder);
        start();
        window->pageControl()->setCurrentIndex(1);
        // Starts from the second line: both lines must still be exported, and the list must end on
        // its first one.
        window->invoiceLists().lines.moveTo(1);
        exports().exportInvoice();

        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Накладная.xls")));
        verifyCellsInsideTheFrame();
        QCOMPARE(spreadsheets.text(2, 1), QStringLiteral("Накладная № %1 от 10.03.2004 14:30:00").arg(code));
        // The two parties share one cell, set apart by exactly 15 spaces.
        QCOMPARE(spreadsheets.text(4, 1),
                 QStringLiteral("Отправитель: Склад") + QString(15, QLatin1Char(' ')) + QStringLiteral("Получатель: Магазин"));
        // Row 3 must not be touched at all; a cell written with empty text would fail here.
        QVERIFY(!spreadsheets.cells.contains({3, 1}));
        // Title in row 2, parties in row 4, then the two invoice lines from row 7.
        QCOMPARE(spreadsheets.rows(), (QList<int>{2, 4, 7, 8}));
        QCOMPARE(spreadsheets.text(7, 1), QStringLiteral("Чай"));
        QCOMPARE(spreadsheets.text(7, 7), QStringLiteral("2,5"));
        QCOMPARE(spreadsheets.cells.value({7, 8}), CellValue::ofMoney(3334));
        // The price as money times the quantity: 3334 times 2.5 is 8335.
        QCOMPARE(spreadsheets.cells.value({7, 9}), CellValue::ofMoney(8335));
        QCOMPARE(spreadsheets.cells.value({8, 9}), CellValue::ofMoney(100000));
        QCOMPARE(window->invoiceLists().lines.currentRow(), 0);
    }

    void invoiceListOfThePeriod()
    {
        addPeriodInvoices(*folder);
        start();
        // No period is set here. After start() it runs from 10.03.2004 to 10.03.2004, as the
        // titles expected in goodsListHeader_data() show.
        exports().exportInvoiceList();

        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Накладные.xls")));
        verifyCellsInsideTheFrame();
        QCOMPARE(spreadsheets.rows(), (QList<int>{7, 8}));
        // The sum is money in ten-thousandths, so 12345000 stands for 1234.5.
        const QList<CellValue> first{text("1"), text("Склад"), text("Магазин"), CellValue::ofMoney(12345000),
                                     text("10.03.2004 14:30:00")};
        for (int column = 1; column <= 5; ++column)
            QCOMPARE(spreadsheets.cells.value({7, column}), first[column - 1]);
        // No time at exactly midnight.
        QCOMPARE(spreadsheets.text(8, 5), QStringLiteral("10.03.2004"));
        // The list has five columns; nothing may be written to the sixth.
        QVERIFY(!spreadsheets.cells.contains({7, 6}));
    }

    // The two exports differ in when they notice an empty period: the list of invoices has already
    // created the application, the list of goods has not.
    void periodWithoutInvoices_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("frame");
        QTest::newRow("list of invoices: an empty workbook")
            << "SpeedButton13" << QStringList{"EnableEvents false", "Visible false"};
        QTest::newRow("list of goods: nothing at all") << "SpeedButton14" << QStringList{};
    }
    void periodWithoutInvoices()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, frame);
        addPeriodInvoices(*folder);
        start();
        // One day after the invoices of the fixture, so the period is valid but holds none.
        window->results()->setPeriodDates(QDate(2004, 3, 11));
        runExport(button);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(spreadsheets.cells.isEmpty());
        // Compares just the first two frame calls, enough to tell a started application from one
        // that was not touched.
        QCOMPARE(spreadsheets.frameCalls().mid(0, 2), frame);
        QCOMPARE(spreadsheets.created, frame.isEmpty() ? 0 : 1);
    }

    // The columns a2, a3 and a4 are the texts expected in the first column of rows 2, 3 and 4. An
    // empty a3 or a4 means that the cell is not written.
    void goodsListHeader_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("a2");
        QTest::addColumn<QString>("a3");
        QTest::addColumn<QString>("a4");
        QTest::addColumn<QList<int>>("rows");
        const QString period = QStringLiteral(" с 10.03.2004 по 10.03.2004");
        // With neither party chosen the title has its longer wording and two goods follow in rows
        // 7 and 8; choosing a party shortens the title and leaves one.
        QTest::newRow("neither") << QString() << QString() << QStringLiteral("Список принятого или отпущенного товара") + period
                                 << QString() << QString() << QList<int>{2, 7, 8};
        QTest::newRow("sender") << QStringLiteral("Склад") << QString() << QStringLiteral("Список товара") + period
                                << QStringLiteral("Отправитель: Склад") << QString() << QList<int>{2, 3, 7};
        QTest::newRow("recipient leaves A3 alone")
            << QString() << QStringLiteral("Магазин") << QStringLiteral("Список товара") + period << QString()
            << QStringLiteral("Получатель: Магазин") << QList<int>{2, 4, 7};
        QTest::newRow("both") << QStringLiteral("Склад") << QStringLiteral("Магазин") << QStringLiteral("Список товара") + period
                              << QStringLiteral("Отправитель: Склад") << QStringLiteral("Получатель: Магазин")
                              << QList<int>{2, 3, 4, 7};
    }
    void goodsListHeader()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, a2);
        QFETCH(QString, a3);
        QFETCH(QString, a4);
        QFETCH(QList<int>, rows);
        addPeriodInvoices(*folder);
        start();
        // The parties are chosen after start(), since the boxes belong to the window. An empty
        // text stands for no choice.
        window->results()->senderBox()->setCurrentText(sender);
        window->results()->recipientBox()->setCurrentText(recipient);
        exports().exportGoods();

        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Накладная.xls")));
        verifyCellsInsideTheFrame();
        QCOMPARE(spreadsheets.rows(), rows);
        QCOMPARE(spreadsheets.text(2, 1), a2);
        // Asks whether the cell was written at all, because the text alone cannot tell an
        // untouched cell from one written empty.
        QCOMPARE(spreadsheets.cells.contains({3, 1}), !a3.isEmpty());
        QCOMPARE(spreadsheets.text(3, 1), a3);
        QCOMPARE(spreadsheets.cells.contains({4, 1}), !a4.isEmpty());
        QCOMPARE(spreadsheets.text(4, 1), a4);
    }

    void goodsLineAmountIsThePriceAsMoneyTimesTheQuantity()
    {
        addPeriodInvoices(*folder);
        start();
        window->results()->senderBox()->setCurrentText(QStringLiteral("Склад"));
        exports().exportGoods();
        QCOMPARE(spreadsheets.text(7, 1), QStringLiteral("Чай"));
        QCOMPARE(spreadsheets.text(7, 7), QStringLiteral("2,5"));
        QCOMPARE(spreadsheets.cells.value({7, 8}), CellValue::ofMoney(3333));
        // 3333 ten-thousandths times 2.5 is 8332.5, rounded to 8333; the amount read as a
        // fraction of a rouble first would make 8332.
        QCOMPARE(spreadsheets.cells.value({7, 9}), CellValue::ofMoney(8333));
        // A price of 10 is 100000 ten-thousandths; times a quantity of 0.333333 that is 33333.3,
        // rounded to 33333. Cutting the quantity to four decimals first would give 33330.
        QCOMPARE(SpreadsheetExport::lineAmount(0.333333, 10), qint64(33333));
    }

    // Either end of the period can be the empty one, and both exports that use the period are
    // tried with each.
    void emptyDateStartsNoApplication_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("startDate");
        QTest::newRow("invoices, start") << "SpeedButton13" << true;
        QTest::newRow("invoices, end") << "SpeedButton13" << false;
        QTest::newRow("goods, start") << "SpeedButton14" << true;
        QTest::newRow("goods, end") << "SpeedButton14" << false;
    }
    void emptyDateStartsNoApplication()
    {
        QFETCH(QString, button);
        QFETCH(bool, startDate);
        addPeriodInvoices(*folder);
        start();
        (startDate ? window->results()->startDate() : window->results()->endDate())->clear();
        runExport(button);
        QCOMPARE(boxes.errors(), QStringList{wrongDates});
        // The dates are checked before the application is created, so a wrong period costs no
        // start of the spreadsheet.
        QCOMPARE(spreadsheets.created, 0);
    }

    // Which message each export shows for a failure, and whether it comes before the application
    // object exists.
    void failures_data()
    {
        // An empty failingCall means that the application itself is missing; otherwise it holds
        // the beginning of the recorded call that is to fail. lastCalls is compared with the end
        // of the timeline.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("failingCall");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("lastCalls");
        const QString missing = RecordingSpreadsheets::missingMessage();
        const QString failed = RecordingSpreadsheets::failureMessage();
        const QString add = QStringLiteral("Workbooks.Add");
        const QStringList missingTail{QStringLiteral("Box ") + missing};
        QTest::newRow("stock list without the application") << "SpeedButton2" << QString() << missing << missingTail;
        QTest::newRow("invoice without the application") << "SpeedButton10" << QString() << missing << missingTail;
        // These two exports report a missing application with the message about dates, unlike the
        // two above.
        QTest::newRow("invoices without the application")
            << "SpeedButton13" << QString() << wrongDates << QStringList{"Box " + wrongDates};
        QTest::newRow("goods without the application")
            << "SpeedButton14" << QString() << wrongDates << QStringList{"Box " + wrongDates};
        // After a failure inside the frame the workbook is still shown, and the box comes last, so
        // the user sees the message with the application already visible.
        const auto shownThen = [](const QString &message) {
            return QStringList{QStringLiteral("DisplayAlerts false"), QStringLiteral("Visible true"),
                               QStringLiteral("Box ") + message};
        };
        QTest::newRow("stock list, missing template") << "SpeedButton2" << add << failed << shownThen(failed);
        QTest::newRow("invoice, missing template") << "SpeedButton10" << add << failed << shownThen(failed);
        QTest::newRow("invoices, missing template") << "SpeedButton13" << add << wrongDates << shownThen(wrongDates);
        QTest::newRow("goods, missing template") << "SpeedButton14" << add << wrongDates << shownThen(wrongDates);
        // Row 8 is the second invoice, so the failure comes after a first row was written. The
        // closing space keeps the match to that row number.
        QTest::newRow("invoices, a failing cell") << "SpeedButton13"
                                                  << "Cells 8 " << wrongDates << shownThen(wrongDates);
        // Row 2 holds the title, so this fails before any line of goods.
        QTest::newRow("goods, a failing header") << "SpeedButton14"
                                                 << "Cells 2 " << wrongDates << shownThen(wrongDates);
        // A failure while closing the frame must not keep the workbook hidden: Visible true still
        // follows the failed call.
        QTest::newRow("alerts that cannot be switched off")
            << "SpeedButton2"
            << "DisplayAlerts" << failed << QStringList{"DisplayAlerts false failed", "Visible true", "Box " + failed};
    }
    void failures()
    {
        QFETCH(QString, button);
        QFETCH(QString, failingCall);
        QFETCH(QString, message);
        QFETCH(QStringList, lastCalls);
        addPeriodInvoices(*folder);
        // Two stock records, so that the list can stand on the second one and show whether it was
        // moved.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 1, 1);
        start();
        // Set after start(), so the failure meets the export and not the preparation of the
        // window.
        spreadsheets.missing = failingCall.isEmpty();
        spreadsheets.failingCall = failingCall;
        window->stockLists().list.moveTo(1);
        runExport(button);
        QCOMPARE(boxes.errors(), QStringList{message});
        // Looks at the tail alone, since the calls before it differ from export to export.
        QCOMPARE(spreadsheets.calls.mid(spreadsheets.calls.size() - lastCalls.size()), lastCalls);
        // The stock list is put back on its first record only after a successful export.
        QCOMPARE(window->stockLists().list.currentRow(), 1);
    }

    // The program folder of the tests holds no LibreOffice module: the exports find no
    // spreadsheet application and say so, each in its own box.
    void withoutTheModuleNoApplicationStarts()
    {
        addPeriodInvoices(*folder);
        // Not start(): the recorder must stay out, so that the program looks for its real module.
        startWindow();
        // The period has to contain invoices, because the list of goods ends without any box when
        // it finds none.
        window->results()->setPeriodDates(QDate(2004, 3, 10));
        exports().exportStockList();
        QCOMPARE(boxes.errors().size(), 1);
        // Compares the first line of the message; whatever follows it is left open.
        QCOMPARE(boxes.errors().first().section(QLatin1Char('\n'), 0, 0), LibreOfficeCalc::missingMessage());
        exports().exportGoods();
        QCOMPARE(boxes.errors().last(), wrongDates);
    }

    // Installed, the program reads the templates from the user's program folder and loads the
    // module from the folder it was installed in, never from the user's.
    void installedProgramLoadsTheModuleFromWhereItWasInstalled()
    {
        QTemporaryDir installed;
        const QString installedModule = installed.path() + QLatin1Char('/') + LibreOfficeCalc::moduleFileName();
        // The same unusable file lies in both folders, so the path in the error message tells
        // which one the program tried to load.
        for (const QString &module : {installedModule, beside(LibreOfficeCalc::moduleFileName())}) {
            QFile file(module);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a module");
        }
        // Built by hand because this window needs two different folders: the user's for data and
        // templates, the other for the installed module.
        window = std::make_unique<MainWindow>(Places(folder->path(), installed.path()), boxes, clock);
        window->show();
        exports().exportStockList();
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(installedModule), qPrintable(boxes.errors().first()));

        // The second half swaps in the recorder, to see which folder the template path is built
        // from.
        prepareExports(*window, spreadsheets);
        // The error box of the first export has entered the same list through the timeline, so it
        // is cleared before the next run.
        spreadsheets.calls.clear();
        exports().exportStockList();
        QCOMPARE(spreadsheets.frameCalls(), frameFor(QStringLiteral("Отчёт.xls")));
    }

    void failingRowLeavesTheRowsBefore()
    {
        for (int record = 0; record < 3; ++record)
            folder->addStock(QStringLiteral("Чай"), QStringLiteral("Сорт %1").arg(record), 1, 1);
        start();
        // The records go to rows 6, 7 and 8. Failing at row 7, column 5 leaves row 6 whole, row 7
        // begun and row 8 not reached.
        spreadsheets.failingCall = QStringLiteral("Cells 7 5");
        exports().exportStockList();
        QCOMPARE(boxes.errors(), QStringList{RecordingSpreadsheets::failureMessage()});
        QCOMPARE(spreadsheets.rows(), (QList<int>{6, 7}));
        QCOMPARE(spreadsheets.text(6, 2), QStringLiteral("Сорт 0"));
        QCOMPARE(spreadsheets.text(7, 4), QString());
        // The rows already written are shown to the user before the message appears.
        QCOMPARE(spreadsheets.calls.mid(spreadsheets.calls.size() - 3),
                 (QStringList{"DisplayAlerts false", "Visible true", "Box " + RecordingSpreadsheets::failureMessage()}));
    }

    // place is the object name of some ancestor of the button, not necessarily its direct parent.
    // The stock list button has no caption, so its row leaves that empty.
    void buttonsStandBesideTheirReports_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("stock list") << "SpeedButton2"
                                    << "TabSheet1" << QString() << "Отчёт.xls";
        QTest::newRow("current invoice") << "SpeedButton10"
                                         << "JournalSide"
                                         << "Текущая накладная"
                                         << "Накладная.xls";
        QTest::newRow("list of invoices") << "SpeedButton13"
                                          << "GroupBoxResults"
                                          << "Список накладных"
                                          << "Накладные.xls";
        QTest::newRow("list of goods") << "SpeedButton14"
                                       << "GroupBoxResults"
                                       << "Список товара"
                                       << "Накладная.xls";
    }
    void buttonsStandBesideTheirReports()
    {
        QFETCH(QString, button);
        QFETCH(QString, place);
        QFETCH(QString, caption);
        QFETCH(QString, templateName);
        addPeriodInvoices(*folder);
        start();
        auto *control = window->findChild<QToolButton *>(button);
        QVERIFY(control);
        QCOMPARE(control->toolTip(), QStringLiteral("Экспорт в Excel"));
        QCOMPARE(control->text(), caption);
        // A button without a caption must carry an accessible name, here the same words as its
        // tool tip; a captioned one is known by its caption.
        QCOMPARE(control->accessibleName().isEmpty() ? control->text() : control->accessibleName(),
                 caption.isEmpty() ? QStringLiteral("Экспорт в Excel") : caption);
        QWidget *container = control->parentWidget();
        // Climbs through the parents until the name matches; running out of parents leaves null,
        // which the next check reports.
        while (container && container->objectName() != place)
            container = container->parentWidget();
        QVERIFY2(container, qPrintable(button + QStringLiteral(" is not inside ") + place));

        // The page with the button has to be in front, or the mouse click and the keyboard focus
        // would not reach it.
        window->pageControl()->setCurrentIndex(place == QLatin1String("TabSheet1") ? 0 : 1);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::mouseClick(control, Qt::LeftButton);
        QCOMPARE(spreadsheets.created, 1);
        QCOMPARE(spreadsheets.frameCalls(), frameFor(templateName));
        // And from the keyboard.
        control->setFocus();
        // Space presses the focused button. The count of created applications rises to 2, so the
        // key ran a second export of its own.
        QTest::keyClick(control, Qt::Key_Space);
        QCOMPARE(spreadsheets.created, 2);
    }

    void cancelledExportKeepsTheRowsWritten()
    {
        // With 9 cells a row and a delay of 1 ms a cell, 400 rows take at least about 3.6 seconds,
        // ample time for the timer to find the dialog and cancel.
        for (int record = 0; record < 400; ++record)
            folder->addStock(QStringLiteral("Чай"), QStringLiteral("Сорт %1").arg(record), 1, 1);
        start();
        spreadsheets.cellDelayMs = 1;
        bool cancelled = false;
        QTimer watcher;
        // The export call below does not return until it ends, so the click has to come from a
        // timer that fires while the export lets events through.
        connect(&watcher, &QTimer::timeout, this, [&] {
            // Looked up afresh on each tick, because the dialog exists only while the export runs.
            auto *progress = window->findChild<QProgressDialog *>(QStringLiteral("ExportProgress"));
            if (cancelled || !progress || !progress->isVisible())
                return;
            // Presses the dialog's button as a user would, instead of calling cancel() on it.
            QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
            cancelled = true;
        });
        watcher.start(20);
        exports().exportStockList();
        watcher.stop();

        QVERIFY(cancelled);
        QVERIFY(boxes.shown.isEmpty());
        const QList<int> rows = spreadsheets.rows();
        // Fewer than 400 rows prove that the export was cut short, more than one that it had got
        // under way.
        QVERIFY2(rows.size() > 1 && rows.size() < 400, qPrintable(QString::number(rows.size())));
        // Whole rows, in order from row 6, then the workbook is shown.
        QCOMPARE(rows.first(), 6);
        // No gaps: 50 rows, for example, would have to end at row 55.
        QCOMPARE(rows.last(), 6 + int(rows.size()) - 1);
        // Column 9 is the last of a row, so finding it filled shows that the cancel took effect
        // between rows and not inside one.
        QCOMPARE(spreadsheets.text(rows.last(), 9), QStringLiteral("26.01.2004"));
        // Cancelling closes the frame as a finished export does, and no message follows.
        QCOMPARE(spreadsheets.calls.mid(spreadsheets.calls.size() - 2), (QStringList{"DisplayAlerts false", "Visible true"}));
        QVERIFY(!window->findChild<QProgressDialog *>(QStringLiteral("ExportProgress")));
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the private slots. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(SpreadsheetExportsTest)
#include "tst_spreadsheetexports.moc"
