/*
 * Starts the program's main window over temporary data and checks what start-up, the journal page,
 * the refresh button and closing do to its record sets. Data and settings written before start()
 * are what start-up finds; changes made afterwards play the part of another workstation. What the
 * program reports is collected in the shared message boxes, which init() empties before each test.
 * Tests that must hold on more than one database engine take the engine from their data rows,
 * build the tables with tablesOn() and pass them to the second start().
 */
#include "ChangeWhileWaitedFor.h"
#include "EngineTables.h"
#include "FixedClock.h"
#include "ScriptedMessageBoxes.h"
#include "TestProgramFolder.h"
#include "WaitForLists.h"
#include "gui/app/Localization.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/widgets/DataGrid.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The folder, boxes, clock and server are members, while each window is local to its test, so a
// window is gone before cleanup() removes the folder under it.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    ScriptedMessageBoxes boxes;
    FixedClock clock;

    // Not reset between tests: once a data row has needed the server, later rows use the same one.
    std::unique_ptr<PostgresServer> server;

    // The constructor itself runs the start-up steps, so tests can check their outcome right after
    // this call, before the window is shown.
    std::unique_ptr<MainWindow> start() { return std::make_unique<MainWindow>(folder->places(), boxes, clock); }
    // The tables on the engine, the server made when first needed.
    std::unique_ptr<EngineTables> tablesOn(Engine engine)
    {
        if (engine == Engine::Server && !server)
            server = std::make_unique<PostgresServer>();
        // The server pointer is null as long as no row has asked for the server engine.
        return std::make_unique<EngineTables>(engine, server.get());
    }
    // The program started over the tables, on the server where they are there.
    std::unique_ptr<MainWindow> start(const EngineTables &tables)
    {
        // Has to come before the window is made, because the constructor reads the settings.
        tables.writeServerSettings();
        return std::make_unique<MainWindow>(tables.places(), boxes, clock);
    }

private slots:
    // Runs before every test and every data row, so none sees the records or messages of the one
    // before.
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        boxes = ScriptedMessageBoxes();
    }
    void cleanup() { folder.reset(); }

    void firstStartWithoutSettings()
    {
        // Takes the folder away so that the check further down proves start-up creates it again.
        QVERIFY(QDir(folder->path() + QStringLiteral("/Recoil")).removeRecursively());
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        auto window = start();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // Eleven is the count of a complete start-up; the tests with a faulty table stop at 5.
        QCOMPARE(window->startUpStepsDone(), 11);
        QCOMPARE(window->windowTitle(), QStringLiteral("Zarvo"));
        QCOMPARE(window->size(), QSize(1027, 650));
        // With no stored path, the database folder is the program's own data folder.
        QCOMPARE(window->places().databaseFolder(), folder->places().dataFolder());
        QCOMPARE(window->backupSettings().age, 5);
        QVERIFY(window->backupSettings().enabled);
        QVERIFY(QDir(folder->path() + QStringLiteral("/Recoil")).exists());
        QCOMPARE(window->pageControl()->currentIndex(), 0);
        QStringList pages;
        for (int i = 0; i < window->pageControl()->count(); ++i)
            pages << window->pageControl()->tabText(i);
        QCOMPARE(pages, (QStringList{QStringLiteral("Склад"), QStringLiteral("Накладные"), QStringLiteral("Откат по дате"),
                                     QStringLiteral("Настройки")}));
        QCOMPARE(window->stockLists().list.rowCount(), 1);
        // The sets are visited by pointer, so the failure message can name the one that is closed.
        for (RecordSet *set :
             {&window->stockLists().list, &window->invoiceLists().journal, &window->invoiceLists().lines,
              &window->invoiceLists().senders, &window->invoiceLists().recipients, &window->stockLists().categories,
              &window->stockLists().sections, &window->stockLists().makers, &window->stockLists().countries})
            QVERIFY2(set->isOpen(), qPrintable(set->name()));
        auto *rightPanel = window->findChild<QWidget *>(QStringLiteral("SecretPanel1"));
        QVERIFY(rightPanel);
        QCOMPARE(window->findChild<QSplitter *>(QStringLiteral("RxSplitter1"))->handleWidth(), 3);
        // The panel's width is settled by the layout when the window is shown, so it is read after
        // exposure, unlike the window size above.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(rightPanel->width(), 411);
        auto *refresh = window->findChild<QToolButton *>(QStringLiteral("SpeedButton15"));
        // The button is known to a screen reader by its hint, so both texts have to agree.
        QCOMPARE(refresh->accessibleName(), refresh->toolTip());
        QCOMPARE(refresh->toolTip(),
                 QStringLiteral("Обновить данные во всех таблицах (в многопользовательском варианте работы)"));
    }

    void storedPathWhoseFileIsMissingFallsBackToDefault()
    {
        // Both keys name a place that does not exist; start-up is expected to pass over them
        // without a message.
        folder->writeSettings("[TForm1]\r\nFilenameEdit1_InitialDir=/mnt/absent/\r\n"
                              "FilenameEdit1_FileName=/mnt/absent/ZarvoBase.DB\r\n");
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        auto window = start();
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(window->places().databaseFolder(), folder->places().dataFolder());
        QCOMPARE(window->stockLists().list.rowCount(), 1);
        // The settings file itself keeps the stored location.
        QFile ini(folder->path() + QStringLiteral("/Config.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The fallback holds for this run and is not written back, so the stored place is still
        // known at a later start.
        QVERIFY(ini.readAll().contains("/mnt/absent/ZarvoBase.DB"));
    }

    // The two stored keys play different parts. The records come from the folder in InitialDir, so
    // the list shows "Другая", while stockTablePath() still gives the file named by FileName.
    void storedFolderAndFileThatDisagree()
    {
        // Another database folder holds one record; the stored file names the default stock table.
        TestProgramFolder other;
        other.addStock(QStringLiteral("Другая"), QStringLiteral("папка"), 1, 1);
        const QByteArray settings = "[TForm1]\nFilenameEdit1_InitialDir=" + other.places().dataFolder().toUtf8()
                                    + "/\nFilenameEdit1_FileName=" + folder->places().defaultStockTablePath().toUtf8() + "\n";
        folder->writeSettings(settings);
        auto window = start();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(window->stockLists().list.rowCount(), 1);
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Другая"));
        QCOMPARE(window->places().stockTablePath(), folder->places().defaultStockTablePath());
    }

    void sharedFolderInUtf8SettingsWithByteOrderMark()
    {
        // A shared folder "Общая" inside the program folder, named by a path relative to it, in a
        // settings file an editor saved as UTF-8 with a byte-order mark; started from elsewhere.
        QVERIFY(QDir(folder->path()).mkpath(QStringLiteral("Общая")));
        // The three table files are copied while still empty of records, so the one inserted below
        // exists in the shared folder alone and shows which folder was opened.
        for (const char *table : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"})
            QVERIFY(QFile::copy(folder->dataFile(QString::fromLatin1(table)),
                                folder->path() + QStringLiteral("/Общая/") + QString::fromLatin1(table)));
        const QString sharedStock = folder->path() + QStringLiteral("/Общая/ZarvoBase.DB");
        folder->exec(QStringLiteral("../Общая/ZarvoBase.DB"),
                     QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES (?, ?, 1, 1)"),
                     {QStringLiteral("Общая"), QStringLiteral("папка")});
        // The first three bytes are the UTF-8 byte-order mark. A hex escape runs on for as long as
        // hex digits follow; the bracket ends the last one here.
        folder->writeSettings("\xEF\xBB\xBF[TForm1]\r\nFilenameEdit1_InitialDir=Общая\r\n"
                              "FilenameEdit1_FileName=Общая/ZarvoBase.DB\r\n");
        const QString startedIn = QDir::currentPath();
        // From another current directory the relative path can be found only if it is resolved
        // against the program folder.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        auto window = start();
        // Restored before the checks, because a failed check returns at once and would leave later
        // tests in the temporary directory.
        QDir::setCurrent(startedIn);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(window->places().stockTablePath(), sharedStock);
        QCOMPARE(window->stockLists().list.rowCount(), 1);
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Общая"));
    }

    // The first row leaves the file missing; the second puts one in its place that is not a
    // database.
    void faultyTableShowsErrorAndSkipsTheRest_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("foreign");
        QTest::newRow("missing headers") << "Invoice1.DB" << false;
        QTest::newRow("foreign stock table") << "ZarvoBase.DB" << true;
    }
    void faultyTableShowsErrorAndSkipsTheRest()
    {
        QFETCH(QString, file);
        QFETCH(bool, foreign);
        QFile::remove(folder->dataFile(file));
        if (foreign) {
            QFile out(folder->dataFile(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            // 8192 bytes of the letter z: the file exists and can be read, but holds no database.
            out.write(QByteArray(8192, 'z'));
        }
        auto window = start();
        // One faulty file must give one message, not a further one for each list that could not be
        // opened.
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(file), qPrintable(boxes.errors().first()));
        QCOMPARE(window->startUpStepsDone(), 5); // connecting is the sixth step
        QVERIFY(!window->stockLists().list.isOpen());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The refresh button on a window with no database reports the error instead of crashing.
        window->findChild<QToolButton *>(QStringLiteral("SpeedButton15"))->click();
        // The count runs on from start-up: one error there and one from the refresh make 2, and
        // closing must leave it at 2.
        QCOMPARE(boxes.errors().size(), 2);
        // Without its tables the program still closes: there is nothing to purge.
        QVERIFY(window->close());
        QCOMPARE(boxes.errors().size(), 2);
    }

    void tableFileWithoutAColumnIsReportedAtStartUp()
    {
        // The file stays a valid database with its table in place, so just a check of the columns
        // can notice the fault.
        folder->exec(QStringLiteral("Invoice2.DB"), QStringLiteral("ALTER TABLE Invoice2 DROP COLUMN Price"));
        auto window = start();
        // The whole text is compared, so the message has to name the table, the full path of the
        // file and the column.
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("В таблице Invoice2 файла «%1» нет столбца Price.")
                                                 .arg(folder->dataFile(QStringLiteral("Invoice2.DB")))});
        QCOMPARE(window->startUpStepsDone(), 5); // connecting is the sixth step
        QVERIFY(!window->stockLists().list.isOpen());
    }

    void journalPageShowsTheLastInvoiceWithItsLines_data() { EngineTables::addEngineRows(); }
    void journalPageShowsTheLastInvoiceWithItsLines()
    {
        QFETCH(Engine, engine);
        // Declared before the window, so the tables outlive the window that reads them.
        const auto tables = tablesOn(engine);
        // The earlier invoice gets one line and the later one two, so the line count alone tells
        // which invoice is shown.
        const int first = tables->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        const int last = tables->addHeader(QStringLiteral("2004-01-27 11:00:00"), QStringLiteral("В"), QStringLiteral("Г"), 5);
        tables->addLine(first, QStringLiteral("к"), QStringLiteral("первая"), 1, 1);
        tables->addLine(last, QStringLiteral("к"), QStringLiteral("последняя-1"), 2, 1);
        tables->addLine(last, QStringLiteral("к"), QStringLiteral("последняя-2"), 3, 1);
        auto window = start(*tables);
        // Guards against a server row that quietly runs on the local files and proves nothing
        // about the server.
        QCOMPARE(window->database().isServer(), tables->isServer());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        waitForLists(*window);
        // Before the page is opened the journal stands on its first row, so the move to the last
        // one is the work of the page change below.
        QCOMPARE(window->invoiceLists().journal.currentRow(), 0);
        window->pageControl()->setCurrentIndex(1);
        QCOMPARE(window->invoiceLists().journal.value(QStringLiteral("Code")).toInt(), last);
        QCOMPARE(window->invoiceLists().lines.rowCount(), 2);
        QCOMPARE(window->invoiceLists().lines.valueAt(1, QStringLiteral("Grup")).toString(), QStringLiteral("последняя-2"));
        // The grid has to follow the record set: row 1 is the second and last of the two invoices.
        QCOMPARE(window->journal()->journalGrid()->currentRow(), 1);
        // Focus may arrive after the page change has returned, so this check retries for a while
        // instead of looking once.
        QTRY_VERIFY(window->journal()->journalGrid()->tableView()->hasFocus());
        QCOMPARE(window->journal()->linesGrid()->model()->rowCount(), 2);
    }

    void refreshReopensAndStandsOnFirstRows_data() { EngineTables::addEngineRows(); }
    void refreshReopensAndStandsOnFirstRows()
    {
        QFETCH(Engine, engine);
        const auto tables = tablesOn(engine);
        tables->addStock(QStringLiteral("а"), QStringLiteral("1"), 1, 1);
        tables->addStock(QStringLiteral("б"), QStringLiteral("2"), 1, 1);
        tables->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        tables->addHeader(QStringLiteral("2004-01-26 11:00:00"), QStringLiteral("В"), QStringLiteral("Г"), 1);
        auto window = start(*tables);
        QCOMPARE(window->database().isServer(), tables->isServer());
        StockLists &stock = window->stockLists();
        InvoiceLists &invoices = window->invoiceLists();
        // Both sets are moved off their first rows, otherwise finding them on row 0 after the
        // refresh would prove nothing.
        stock.list.last();
        invoices.journal.last();
        // Another workstation adds a record and posts an invoice meanwhile.
        tables->addStock(QStringLiteral("в"), QStringLiteral("3"), 1, 1);
        // The new sender "Д" joins "А" and "В", which makes the three senders expected below; the
        // new stock record likewise brings a third category.
        tables->addHeader(QStringLiteral("2004-01-27 10:00:00"), QStringLiteral("Д"), QStringLiteral("Б"), 1);
        window->findChild<QToolButton *>(QStringLiteral("SpeedButton15"))->click();
        // The lists may still be loading when click() returns, so the counts are read after this
        // wait.
        waitForLists(*window);
        QCOMPARE(stock.list.rowCount(), 3);
        QCOMPARE(stock.categories.rowCount(), 3);
        QCOMPARE(invoices.journal.rowCount(), 3);
        QCOMPARE(invoices.senders.rowCount(), 3);
        for (RecordSet *set : {&stock.list, &invoices.journal, &invoices.senders, &invoices.recipients, &stock.categories})
            QCOMPARE(set->currentRow(), 0);
        QVERIFY(boxes.shown.isEmpty());
    }

    void closingClosesEveryRecordSet()
    {
        auto window = start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->close());
        // close() hides the window but the test still owns the object, so its record sets can be
        // asked afterwards.
        QVERIFY(!window->stockLists().list.isOpen());
        QVERIFY(!window->invoiceLists().lines.isOpen());
    }

    void closingKeepsARecordRestockedWhileTheCloseWaits()
    {
        // Another workstation posts a receipt into a sold-out old record and holds its lock as
        // the window closes: the purge at close waits for it and leaves the record restocked.
        const int restocked =
            folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 0, 10, QStringLiteral("2003-01-26"));
        // A second sold-out record of the same date that nobody restocks. It must disappear, which
        // shows that the purge did run.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 0, 10, QStringLiteral("2003-01-26"));
        auto window = start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        {
            // The change runs against the same table file and holds it while close() is under way;
            // finish() then confirms that it went through. The block ends its life before the
            // table is read below.
            ChangeWhileWaitedFor receipt(folder->dataFile(QStringLiteral("ZarvoBase.DB")),
                                         QStringLiteral("UPDATE ZarvoBase SET Kol=Kol+3, Data='2004-01-26' WHERE ID=?"),
                                         {restocked}, window->database());
            QVERIFY(window->close());
            QVERIFY(receipt.finish());
        }
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // Lists every record left as ID:quantity. The restocked one went from 0 to 3, so with ID 1
        // the result is "1:3.0"; had the second record survived, a comma and another pair would
        // follow.
        QCOMPARE(
            folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT group_concat(ID || ':' || Kol) FROM ZarvoBase"))
                .toString(),
            QStringLiteral("%1:3.0").arg(restocked));
    }

    void standardButtonsSpeakRussian()
    {
        // Installed before the button box is made, so that its standard captions are looked up in
        // Russian.
        QVERIFY(installRussian(*QCoreApplication::instance()));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
        // A caption may carry a mnemonic mark, as in "&Да", so the mark is removed before
        // comparing.
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Отмена"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
        QCOMPARE(buttons.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
