/*
 * Drives the invoice journal through its filter row, date dialog, name lists and mouse clicks,
 * then compares the record sets behind the grids with the invoices expected to remain. init()
 * writes four invoices before the window starts, and the cases read the journal straight from that
 * window, so their row counts and row positions refer to this data. The cases with bad input also
 * check which kind of message box appeared and whether the earlier filter survived.
 */
#include "EngineWindowTest.h"
#include "FixedClock.h"
#include "PickFromList.h"
#include "ScriptedMessageBoxes.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/reports/ResultsBox.h"
#include "gui/stock/DateDialog.h"
#include "gui/stock/DateFilterMenu.h"
#include "gui/widgets/DataGrid.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <memory>

// The invoice journal of the real main window, on the table files and on a server alike.
class JournalTest : public EngineWindowTest<> {
    Q_OBJECT

    int obrien = 0;

    // The accessors go through the window, so they hold between startWindow() in init() and
    // closeWindow() in cleanup().
    JournalArea *journal() const { return window->journal(); }
    RecordSet &headers() const { return window->invoiceLists().journal; }
    RecordSet &lines() const { return window->invoiceLists().lines; }

    void applyCells(const QStringList &texts)
    {
        // Texts are matched to fields by position. A shorter list clears the remaining cells,
        // because value() gives an empty string past the end, so nothing typed by an earlier call
        // stays behind.
        const char *fields[] = {"Code", "Sender", "Recipien", "Summa", "Chislo"};
        for (int i = 0; i < 5; ++i)
            journal()->journalGrid()->setFilterText(QString::fromLatin1(fields[i]), texts.value(i));
        journal()->applyFilterRow();
    }

private slots:
    // Every case runs on both engines.
    void initTestCase_data() { EngineTables::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        makeTables(engine);
        // Order matters: the cases look for number 3 and for grid rows 1 and 3.
        const int first =
            tables->addHeader(QStringLiteral("2004-01-26 00:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        obrien =
            tables->addHeader(QStringLiteral("2004-01-26 14:30:00"), QStringLiteral("O'Brien"), QStringLiteral("Склад"), 130.5);
        // Midnight of the 27th is found by a filter on the 26th as well as by one on the 27th.
        tables->addHeader(QStringLiteral("2004-01-27 00:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        tables->addHeader(QStringLiteral("2004-01-28 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Рынок"), 1);
        tables->addLine(first, QStringLiteral("к"), QStringLiteral("первая"), 1, 10);
        tables->addLine(obrien, QStringLiteral("к"), QStringLiteral("вторая-1"), 1, 100);
        tables->addLine(obrien, QStringLiteral("к"), QStringLiteral("вторая-2"), 1, 30.5);
        startWindow();
        window->pageControl()->setCurrentIndex(1);
    }
    void cleanup() { closeWindow(); }

    void cells_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("rows");
        QTest::newRow("all empty") << QStringList{} << 4;
        QTest::newRow("recipient alone") << QStringList{"", "", "Магазин"} << 2;
        QTest::newRow("apostrophe in a name") << QStringList{"", "O'Brien"} << 1;
        // Two invoices of the 26th and the one at midnight of the 27th.
        QTest::newRow("day without a time") << QStringList{"", "", "", "", "26.01.2004"} << 3;
        QTest::newRow("day with a time") << QStringList{"", "", "", "", "26.01.2004 14:30:00"} << 1;
        QTest::newRow("number and day") << QStringList{"3", "", "", "", "27.01.2004"} << 1;
    }
    void cells()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, rows);
        applyCells(texts);
        // Checked before the count, so that a refused text fails with the words of its box instead
        // of a bare wrong number.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(headers().rowCount(), rows);
    }

    // An unreadable number drops the filter in force: the list goes from the three invoices of one
    // sender to the full four, although the sender cell is still filled.
    void numberThatIsNoNumberListsEverything()
    {
        applyCells({"", "Склад"});
        QCOMPARE(headers().rowCount(), 3);
        applyCells({"пятая", "Склад"});
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Ошибка фильтрации!")});
        QCOMPARE(headers().rowCount(), 4);
        QCOMPARE(journal()->journalGrid()->filterText(QStringLiteral("Code")), QStringLiteral("пятая"));
    }

    void dateThatIsNoDateIsAnsweredFirst()
    {
        applyCells({"", "Склад"});
        applyCells({"", "Склад", "", "", "вчера"});
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Plain);
        QCOMPARE(headers().rowCount(), 3); // the filter in force stays
    }

    void dateDialogAndCellsReplaceEachOther()
    {
        // The timer is queued first because filterByChosenDay() does not return until the dialog
        // is answered; the lambda runs inside the dialog's event loop.
        QTimer::singleShot(0, window.get(), [this] {
            window->dateDialog()->calendar()->setSelectedDate(QDate(2004, 1, 28));
            window->dateDialog()->acceptChosenDay();
        });
        window->dateMenu()->filterByChosenDay();
        QCOMPARE(headers().rowCount(), 1);
        // The invoice of the 28th has another recipient, so combining both filters would give 0
        // rows. Two rows show that the cells replaced the day.
        applyCells({"", "", "Магазин"});
        QCOMPARE(headers().rowCount(), 2);
        // Cancelling from the date menu also lifts the filter of the cells, but leaves their text
        // standing.
        window->dateMenu()->cancelFilter();
        QCOMPARE(headers().rowCount(), 4);
        QCOMPARE(journal()->journalGrid()->filterText(QStringLiteral("Recipien")), QStringLiteral("Магазин"));
    }

    void linesFollowTheCurrentInvoice()
    {
        // Entering the tab made the last invoice current: it has no lines.
        QCOMPARE(headers().currentRow(), 3);
        QVERIFY(lines().isEmpty());
        journal()->journalGrid()->setCurrentRow(1);
        QCOMPARE(lines().rowCount(), 2);
        QCOMPARE(journal()->linesGrid()->model()->rowCount(), 2);
        // An empty journal has no current invoice, so the two lines listed a moment ago must go
        // too.
        applyCells({"", "Никто"});
        QVERIFY(headers().isEmpty());
        QVERIFY(lines().isEmpty());
    }

    void pickingFromTheListsTakesTheName()
    {
        auto *senderCell = journal()->journalGrid()->findChild<QComboBox *>(QStringLiteral("filter_Sender"));
        // Picking a name filters at once, without applyFilterRow().
        QVERIFY(pickFromList(senderCell, QStringLiteral("O'Brien")));
        QCOMPARE(headers().rowCount(), 1);
        QCOMPARE(headers().value(QStringLiteral("Code")).toInt(), obrien);
        // The journal is still narrowed to one sender here, yet the sender list of the results
        // must offer the other name.
        for (QComboBox *lookup : {window->results()->senderBox(), window->results()->recipientBox()}) {
            QVERIFY2(pickFromList(lookup, QStringLiteral("Склад")), qPrintable(lookup->objectName()));
            QCOMPARE(lookup->currentText(), QStringLiteral("Склад"));
        }
    }

    void clickFillsResults()
    {
        journal()->journalGrid()->setCurrentRow(1);
        QTableView *view = journal()->journalGrid()->tableView();
        // visualRect() gives viewport coordinates, so the click goes to the viewport and not to
        // the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 1)).center());
        QCOMPARE(window->results()->senderBox()->currentText(), QStringLiteral("O'Brien"));
        QCOMPARE(window->results()->recipientBox()->currentText(), QStringLiteral("Склад"));
    }
};

QTEST_MAIN(JournalTest)
#include "tst_journal.moc"
