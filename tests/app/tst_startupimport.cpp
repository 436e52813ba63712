/*
 * Starts the main window over a folder of Paradox tables and follows the import that start-up
 * offers before it opens the lists. A case writes three tables with writeWarehouse(), passes its
 * answers to startAnswering() and then reads the boxes, the number of start-up steps done and the
 * lists. A start that goes through counts 11 steps; one that stops at tables it cannot open counts
 * 5. One case kills a separate program process in the middle of replacing the tables and lets the
 * next start finish the work.
 */
#include "HeldImport.h"
#include "ParadoxFixture.h"
#include "ProgramLists.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "import/ParadoxTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

using namespace ParadoxFixture;

// A program folder whose tables the earlier program wrote, started as a user starts the program.
class StartUpImportTest : public WindowTest<> {
    Q_OBJECT

    QString data(const QString &file) const { return folder->dataFile(file); }

    // Forty stock records, twenty invoices of three lines each.
    void writeWarehouse() const
    {
        // The values follow from id so that the totals can be worked out again: id % 4 makes four
        // categories, and each fifth record has no quantity, which must count as zero in the sum.
        std::vector<Row> goods;
        for (int id = 1; id <= 40; ++id)
            goods.push_back(stock(id * 2, QStringLiteral("Категория %1").arg(id % 4), QStringLiteral("Товар №%1").arg(id),
                                  id % 5 == 0 ? QVariant() : QVariant(id * 1.5), 10.25 * id, QDate(2004, 1, 1).addDays(id),
                                  QStringLiteral("Раздел"), QStringLiteral("А-%1").arg(id), QStringLiteral("Фирма"),
                                  QStringLiteral("Россия")));
        write(data(QStringLiteral("ZarvoBase.DB")), stockFields(), goods);
        std::vector<Row> headers;
        std::vector<Row> lines;
        // Day and minute follow the code: invoice 20 is dated 20 days after 1 February at 09:20,
        // which is 2004-02-21 09:20.
        for (int code = 1; code <= 20; ++code) {
            headers.push_back(header(code, QDateTime(QDate(2004, 2, 1).addDays(code), QTime(9, code)),
                                     QStringLiteral("Поставщик"), QStringLiteral("Склад"), 30.0 * code));
            // Line numbers run on without overlap: invoice 1 has 3 to 5, invoice 2 has 6 to 8. The
            // quantities are 1, 2 and 3 at a price of ten times the code.
            for (int i = 0; i < 3; ++i)
                lines.push_back(line(code * 3 + i, code, QStringLiteral("Категория"), QStringLiteral("Товар №%1").arg(i), 1.0 + i,
                                     10.0 * code));
        }
        write(data(QStringLiteral("Invoice1.DB")), headerFields(), headers);
        write(data(QStringLiteral("Invoice2.DB")), lineFields(), lines);
    }

    // The program started over the folder, the question at start-up answered as given.
    void startAnswering(std::deque<bool> answers)
    {
        // The question is asked while the MainWindow is being constructed, so the answers must be
        // in place before that. An empty queue suits a start that is expected to ask nothing.
        boxes.answers = std::move(answers);
        window = std::make_unique<MainWindow>(folder->places(), boxes, clock);
    }

private slots:
    void init() { makeFolder(); }
    void cleanup() { closeWindow(); }

    void convertedFolderListsTheSameRecordsAndTotals()
    {
        writeWarehouse();
        startAnswering({true});
        // Two boxes in a fixed order: the question that names the tables, then the plain report of
        // the import.
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown.at(0).kind, ScriptedMessageBoxes::Kind::Question);
        QVERIFY2(boxes.shown.at(0).text.contains(QStringLiteral("прежней программой (в формате Paradox)"))
                     && boxes.shown.at(0).text.contains(data(QStringLiteral("ZarvoBase.DB"))),
                 qPrintable(boxes.shown.at(0).text));
        QCOMPARE(boxes.shown.at(1).kind, ScriptedMessageBoxes::Kind::Plain);
        // The 120 records are 40 goods, 20 invoices and 60 lines from the three files. Just the
        // beginning of the Data.paradox- path is compared.
        QVERIFY2(boxes.shown.at(1).text.contains(QStringLiteral("файлов 3, записей 120"))
                     && boxes.shown.at(1).text.contains(folder->path() + QStringLiteral("/Data.paradox-")),
                 qPrintable(boxes.shown.at(1).text));
        QCOMPARE(window->startUpStepsDone(), 11);

        StockLists &stock = window->stockLists();
        InvoiceLists &invoices = window->invoiceLists();
        QCOMPARE(stock.list.rowCount(), 40);
        double total = 0;
        // Works the total out from the same formula that wrote the records; QCOMPARE allows
        // doubles a small relative difference, so rounding in the sum does no harm.
        for (int id = 1; id <= 40; ++id)
            total += id % 5 == 0 ? 0.0 : id * 1.5 * 10.25 * id;
        QCOMPARE(stock.list.sum(QStringLiteral("Summa")), total);
        QCOMPARE(stock.categories.rowCount(), 4);
        QVERIFY(stock.list.moveTo(0));
        QCOMPARE(stock.list.value(QStringLiteral("Grup")).toString(), QStringLiteral("Товар №1"));
        // Record 1 is dated one day after 1 January 2004, and the date comes back as ISO text.
        QCOMPARE(stock.list.value(QStringLiteral("Data")).toString(), QStringLiteral("2004-01-02"));
        QCOMPARE(invoices.journal.rowCount(), 20);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->pageControl()->setCurrentIndex(1);
        // The journal opens on its last invoice, code 20, and the lines have to be those of that
        // invoice.
        QCOMPARE(invoices.journal.value(QStringLiteral("Code")).toInt(), 20);
        QCOMPARE(invoices.journal.value(QStringLiteral("Chislo")).toString(), QStringLiteral("2004-02-21 09:20:00"));
        QCOMPARE(invoices.lines.rowCount(), 3);
        // Invoice 20 has a price of 200, so quantities 3, 2 and 1 give 600, 400 and 200.
        QCOMPARE(invoices.lines.sum(QStringLiteral("Summa")), 600.0 + 400.0 + 200.0);
        // Still the two boxes of the start: showing the window and changing the page raised no
        // other.
        QCOMPARE(boxes.shown.size(), 2);
    }

    void declinedKeepsTheStartUpError()
    {
        writeWarehouse();
        startAnswering({false});
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown.at(0).kind, ScriptedMessageBoxes::Kind::Question);
        // After a No the start goes on with the tables as they are and fails to open the first as
        // a database, which is the error shown.
        QCOMPARE(boxes.shown.at(1).kind, ScriptedMessageBoxes::Kind::Error);
        QVERIFY2(boxes.shown.at(1).text.contains(QStringLiteral("не является файлом базы данных")),
                 qPrintable(boxes.shown.at(1).text));
        QCOMPARE(window->startUpStepsDone(), 5);
        QVERIFY(ParadoxTable::isParadoxTable(data(QStringLiteral("ZarvoBase.DB"))));
    }

    void failedImportIsShownAndTheTablesStay()
    {
        writeWarehouse();
        // The header now claims 21 records while 20 were written, so the table contradicts itself
        // and the import has to refuse it.
        setHeaderRecordCount(data(QStringLiteral("Invoice1.DB")), 21);
        startAnswering({true});
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(data(QStringLiteral("Invoice1.DB"))), qPrintable(boxes.errors().first()));
        QCOMPARE(window->startUpStepsDone(), 5);
        // The other two tables were sound, yet they too must still be in the old format: the
        // import replaces all three or none.
        for (const char *file : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"})
            QVERIFY(ParadoxTable::isParadoxTable(data(QString::fromLatin1(file))));
    }

    void replacementCutShortIsCompletedAtTheNextStart()
    {
        writeWarehouse();
        const QString program = folder->path() + QStringLiteral("/zarvo");
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_EXECUTABLE), program));
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The same word goes to killWhenHeld() below, so the process is ended at a known point of
        // the replacement and not at a chance moment.
        environment.insert(QStringLiteral("ZARVO_IMPORT_TEST_HOLD"), QStringLiteral("while-replacing"));
        running.setProcessEnvironment(environment);
        running.start(program, {QStringLiteral("--import"), folder->places().dataFolder()});
        killWhenHeld(running, QStringLiteral("while-replacing"));
        // A check that fails inside a called function returns from that function alone, so the
        // case has to look for the failure and leave by itself.
        if (QTest::currentTestFailed())
            return;
        // Proves that the kill came in time: one table at least had not been replaced yet.
        QVERIFY(ParadoxTable::isParadoxTable(data(QStringLiteral("Invoice2.DB"))));

        // No answer is queued, because a replacement already under way is finished without asking
        // and then reported in a single message.
        startAnswering({});
        QCOMPARE(boxes.texts(),
                 QStringList{QStringLiteral("Замена таблиц прежней программы, прерванная в прошлый раз, завершена.")});
        QCOMPARE(window->startUpStepsDone(), 11);
        QCOMPARE(window->stockLists().list.rowCount(), 40);
        QCOMPARE(window->invoiceLists().journal.rowCount(), 20);
    }
};

QTEST_MAIN(StartUpImportTest)
#include "tst_startupimport.moc"
