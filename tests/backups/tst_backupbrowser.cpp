/*
 * Runs the main window against a backup folder and checks the copy made at start-up, the page that
 * lists the copies and shows one of them, and the deletion of old records at close. Start-up acts
 * on what it finds, so a case prepares tables, copies and the day of the last change first and
 * then calls startOnBackupPage() for the folder or startOnTables() for the tables of an engine.
 * init() dates the stock table to the clock's day, and a case that wants a copy sets an earlier
 * one. Results are read from the widgets, the record set behind the view and the files on disk.
 */
#include "EngineTables.h"
#include "PickFromList.h"
#include "ReadOnlyFile.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/backups/BackupBrowser.h"
#include "gui/settings/SettingsArea.h"
#include "gui/widgets/DataGrid.h"
#include "storage/TextForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The daily backup at start-up, the purge at close and the backup browser, through the main window.
// The clock stands at 26.01.2004, 12:00.
class BackupBrowserTest : public WindowTest<> {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    // The tables of a case that runs on both engines; the others use the folder alone.
    std::unique_ptr<EngineTables> tables;

    // This and the next three shortcuts go through the window, so they need a started program.
    BackupBrowser *browser() const { return window->backupBrowser(); }
    QTableWidget *list() const { return browser()->backupList(); }
    DataGrid *view() const { return browser()->backupView(); }
    // The record set belongs to the window; a reference kept from here is dead after
    // window.reset().
    RecordSet &copy() const { return window->backupLists().view; }
    // Follows the tables in use: those of the engine once makeTables() has run, else the folder's.
    QString recoil() const { return (tables ? tables->places() : folder->places()).backupFolder(); }
    // Reads the disk at each call and takes in files and folders of any name, whereas listed()
    // gives what the page shows.
    QStringList backups() const { return QDir(recoil()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
    // A cell without an item counts as an empty text, so an empty list that keeps one blank row
    // comes out as a single empty string.
    QStringList listed() const
    {
        QStringList rows;
        for (int row = 0; row < list()->rowCount(); ++row)
            rows << (list()->item(row, 0) ? list()->item(row, 0)->text() : QString());
        return rows;
    }

    void setStockChanged(const QDate &day) const { setStockChanged(folder->places(), day); }
    // Has to be the last step of preparing the stock: writing to the table file gives it a new
    // date and undoes this one.
    static void setStockChanged(const Places &places, const QDate &day)
    {
        QFile table(places.defaultStockTablePath());
        // setFileTime() works on an open file, hence the opening without any reading or writing.
        QVERIFY(table.open(QIODevice::ReadWrite));
        QVERIFY(table.setFileTime(QDateTime(day, QTime(17, 0)), QFileDevice::FileModificationTime));
    }
    // The tables of an engine, with the settings that start the program on them.
    void makeTables(Engine engine)
    {
        // The server pointer is handed over for the folder engine as well; tables borrows it and
        // has to be gone before the server.
        tables = std::make_unique<EngineTables>(engine, server.get());
        tables->writeServerSettings();
    }
    // The day of the tables' last change: the stock table file's date, or the server's day.
    void setTablesChanged(const QDate &day) const
    {
        // On the server the day is kept in a table and not as a file date. It goes in as ISO text
        // and is cast to a date there.
        if (tables->isServer())
            tables->exec(QStringLiteral("UPDATE ZarvoStockChanged SET Changed = CAST(? AS DATE)"), {day.toString(Qt::ISODate)});
        else
            setStockChanged(tables->places(), day);
    }
    // The program started over the tables, its window shown; start-up shows no box.
    void startOnTables()
    {
        window = std::make_unique<MainWindow>(tables->places(), boxes, clock);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Needs a case that has called makeTables(), since tables is null in the others.
    int count(const QString &table) const { return tables->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // A copy in the backup folder holding goods of these names, each 2 at a price of 10.
    void addCopy(const QString &name, const QStringList &goods) const
    {
        const QString path = recoil() + QLatin1Char('/') + name;
        QVERIFY(QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/ZarvoBase.DB"), path));
        // QFile::copy() carries the permissions over, and a source that is read-only would leave a
        // copy the inserts below cannot change.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The file name is taken from the data folder, so it climbs out to reach Recoil. This
        // helper is therefore for cases on the folder alone, where recoil() means the same place.
        for (const QString &grup : goods)
            folder->exec(
                QStringLiteral("../Recoil/") + name,
                QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price, Data) VALUES ('Обувь', ?, 2, 10, '2004-01-20')"),
                {grup});
    }
    // The position comes from the model index and not from an item, so a blank row without an item
    // can be clicked too.
    void clickRow(int row) const
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(list()->model()->index(row, 0)).center());
    }
    // Reads the record set in its current order and after its filter, so it shows the effect of
    // sorting and filtering as well as of opening a copy.
    QStringList goodsOnView() const
    {
        QStringList goods;
        for (int row = 0; row < copy().rowCount(); ++row)
            goods << copy().valueAt(row, QStringLiteral("Grup")).toString();
        return goods;
    }
    // The program started, the page "Откат по дате" shown.
    void startOnBackupPage()
    {
        startWindow();
        // Index 2 of the outer pages is the backup page.
        window->pageControl()->setCurrentIndex(2);
    }

private slots:
    // Started once for the run and shared by the cases; the one that stops it has to start it
    // again.
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    void init()
    {
        makeFolder();
        // The stock table changed today: start-up makes no copy unless a test says otherwise.
        setStockChanged(clock.today());
    }
    void cleanup()
    {
        // The program is closed before the tables it works on are removed.
        closeWindow();
        tables.reset();
    }

    void startUpCopiesTheStockChangedOnAnEarlierDay_data() { EngineTables::addEngineRows(); }
    void startUpCopiesTheStockChangedOnAnEarlierDay()
    {
        QFETCH(Engine, engine);
        makeTables(engine);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        tables->addStock(QStringLiteral("Одежда"), QStringLiteral("Пальто"), 1, 50);
        // The 23rd lies before the clock's 26th, so a copy is due, and its name is the day of the
        // change and not the day of copying. Set after the goods, whose writing would renew the
        // date.
        setTablesChanged(QDate(2004, 1, 23));
        startOnTables();
        window->pageControl()->setCurrentIndex(2);
        QCOMPARE(window->startUpStepsDone(), 11);
        QCOMPARE(backups(), QStringList{QStringLiteral("23.01.2004.DB")});
        QCOMPARE(list()->horizontalHeaderItem(0)->text(), QStringLiteral("Откат на дату"));
        QCOMPARE(listed(), QStringList{QStringLiteral("23.01.2004.DB")});
        QVERIFY(view()->isVisible());
        QCOMPARE(goodsOnView(), (QStringList{QStringLiteral("Сапоги"), QStringLiteral("Пальто")}));
        // Two pairs at 100 make 200, and the coat adds 1 at 50, which gives 250 in the footer.
        QCOMPARE(copy().valueAt(0, QStringLiteral("Summa")).toDouble(), 200.0);
        QCOMPARE(view()->footerText(QStringLiteral("Price")), QStringLiteral("Итого:"));
        QCOMPARE(view()->footerText(QStringLiteral("Summa")), TextForms::money(250.0));
    }

    void noCopyAndNoPurgeWhenTheBackupIsOff_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // Two separate ways to switch the backup off: an age of zero days, or the box unticked
        // with the age left alone.
        QTest::newRow("age 0") << QByteArray("[TForm1]\r\nRxSpinEdit2_Value=0\r\n");
        QTest::newRow("box off") << QByteArray("[TForm1]\r\nCheckBox9_Checked=False\r\n");
    }
    void noCopyAndNoPurgeWhenTheBackupIsOff()
    {
        QFETCH(QByteArray, settings);
        folder->writeSettings(settings);
        // A copy from 2000 would be the first to go if the purge ran, so its survival shows that
        // it did not.
        addCopy(QStringLiteral("01.01.2000.DB"), {QStringLiteral("Старые сапоги")});
        // An earlier day would normally bring a copy named 23.01.2004.DB; the folder must not gain
        // one.
        setStockChanged(QDate(2004, 1, 23));
        startOnBackupPage();
        QCOMPARE(backups(), QStringList{QStringLiteral("01.01.2000.DB")});
        QCOMPARE(listed(), QStringList{QStringLiteral("01.01.2000.DB")});
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Старые сапоги")});
    }

    void aCopyOlderThanTheBackupAgeGoesAtTheSameStart()
    {
        // The clock's day is six days after the 20th and five after the 21st. The copy that
        // start-up makes for the 20th is purged in the same start, while the one of the 21st
        // stays.
        setStockChanged(QDate(2004, 1, 20));
        addCopy(QStringLiteral("21.01.2004.DB"), {QStringLiteral("Сапоги")});
        startOnBackupPage();
        QCOMPARE(backups(), QStringList{QStringLiteral("21.01.2004.DB")});
        QCOMPARE(listed(), QStringList{QStringLiteral("21.01.2004.DB")});
    }

    void strayEntriesOfTheBackupFolderStayAndStartUpGoesOn()
    {
        // Two names have the right ending but no date in them, and the third has another ending.
        for (const char *name : {"readme.DB", "старое.DB", "notes.txt"}) {
            QFile file(recoil() + QLatin1Char('/') + QString::fromUtf8(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // By its name this is an old copy, but it is a folder, and the purge has to leave it where
        // it is.
        QVERIFY(QDir(recoil()).mkdir(QStringLiteral("01.01.2000.DB")));
        setStockChanged(QDate(2004, 1, 25));
        startOnBackupPage();
        QCOMPARE(window->startUpStepsDone(), 11);
        // Three files, the folder and the new copy of the 25th. The page lists four of them:
        // notes.txt lacks the ending, while the folder is listed by its name.
        QCOMPARE(backups().size(), 5);
        QCOMPARE(listed(), (QStringList{"01.01.2000.DB", "25.01.2004.DB", "readme.DB", "старое.DB"}));
    }

    void aCopyThatCannotBeWrittenIsShownAndStartUpGoesOn()
    {
        setStockChanged(QDate(2004, 1, 25));
        {
            // Holds for this block, which covers the start: the copy is attempted while the window
            // is being constructed.
            const ReadOnlyFile readOnly(recoil());
            // Where the folder stays writable the copy would succeed and there would be no error
            // to check, so the case is skipped.
            if (!readOnly.isReadOnly())
                QSKIP("this file system cannot make a folder read-only");
            window = std::make_unique<MainWindow>(folder->places(), boxes, clock);
        }
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(QStringLiteral("Не удалось записать резервную копию")),
                 qPrintable(boxes.errors().first()));
        // All eleven steps are done, so the failed copy was reported without ending the start.
        QCOMPARE(window->startUpStepsDone(), 11);
        QVERIFY(backups().isEmpty());
    }

    void anEmptyBackupFolderShowsNoView()
    {
        startOnBackupPage();
        QVERIFY(backups().isEmpty());
        // The list keeps one blank row when there is no copy, which is the row clicked below.
        QCOMPARE(listed(), QStringList{QString()});
        QVERIFY(!view()->isVisible());
        // Neither a click nor a key on the blank row may try to open a copy: no box, no view, no
        // open record set.
        clickRow(0);
        QTest::keyClick(list(), Qt::Key_Down);
        QVERIFY(boxes.shown.isEmpty());
        QVERIFY(!view()->isVisible());
        QVERIFY(!copy().isOpen());
    }

    void threeCopiesAreListedAndTheArrowKeysOpenEach()
    {
        addCopy(QStringLiteral("23.01.2004.DB"), {QStringLiteral("Первая")});
        addCopy(QStringLiteral("24.01.2004.DB"), {QStringLiteral("Вторая"), QStringLiteral("Вторая ещё")});
        addCopy(QStringLiteral("25.01.2004.DB"), {QStringLiteral("Третья")});
        startOnBackupPage();
        QCOMPARE(listed(), (QStringList{"23.01.2004.DB", "24.01.2004.DB", "25.01.2004.DB"}));
        // The page opens with the last entry chosen and shown, here the newest copy.
        QCOMPARE(list()->currentRow(), 2);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Третья")});

        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(browser()->copyOnView(), QStringLiteral("24.01.2004.DB"));
        QCOMPARE(goodsOnView(), (QStringList{QStringLiteral("Вторая"), QStringLiteral("Вторая ещё")}));
        // Two goods of 2 at 10 each make 20 and 20.
        QCOMPARE(view()->footerText(QStringLiteral("Summa")), TextForms::money(40.0));
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Первая")});
        clickRow(2);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Третья")});
        // A second click on the row already shown must leave the same goods on view and raise no
        // error.
        clickRow(2);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Третья")});
        QVERIFY(boxes.shown.isEmpty());
    }

    void aCopyDeletedSinceTheListWasFilledIsReported()
    {
        addCopy(QStringLiteral("23.01.2004.DB"), {QStringLiteral("Первая")});
        addCopy(QStringLiteral("24.01.2004.DB"), {QStringLiteral("Вторая")});
        startOnBackupPage();
        // Removed after the list was filled, so row 0 still names a file that is no longer there.
        QVERIFY(QFile::remove(recoil() + QStringLiteral("/23.01.2004.DB")));
        clickRow(0);
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(QStringLiteral("Резервная копия «23.01.2004.DB» не открывается.")),
                 qPrintable(boxes.errors().first()));
        QVERIFY(!copy().isOpen());
        // The copy of the 24th was on view before the click. Its rows have to go as well, or they
        // would stand beside the name of another copy.
        QCOMPARE(view()->tableView()->model()->rowCount(), 0);
        QTest::keyClick(list(), Qt::Key_Down);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Вторая")});
        // Still the one error from before: the failed opening does not keep the next copy from
        // being shown.
        QCOMPARE(boxes.errors().size(), 1);
    }

    void junkInTheBackupFolderIsReportedAndTheBrowserGoesOn_data()
    {
        QTest::addColumn<QString>("junk");
        // The word in the column picks the branch below. "text" and "empty" share the last one,
        // where "empty" creates the file and writes nothing into it.
        QTest::newRow("no table file") << "text";
        QTest::newRow("folder") << "folder";
        QTest::newRow("another table") << "table";
        QTest::newRow("empty file") << "empty";
    }
    void junkInTheBackupFolderIsReportedAndTheBrowserGoesOn()
    {
        QFETCH(QString, junk);
        // The junk is the last entry, which start-up opens in silence.
        const QString path = recoil() + QStringLiteral("/29.01.2004.DB");
        if (junk == QLatin1String("folder")) {
            QVERIFY(QDir(recoil()).mkdir(QStringLiteral("29.01.2004.DB")));
        } else if (junk == QLatin1String("table")) {
            // A proper database file, but with the invoice table in it, so it opens and then lacks
            // the goods.
            QVERIFY(QFile::copy(QStringLiteral(ZARVO_EMPTY_TABLES_DIR "/Invoice1.DB"), path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // These bytes are no database at all. SQLite accepts a file of zero length as an empty
            // database, so that kind has to fail on the missing table instead.
            if (junk == QLatin1String("text"))
                file.write(QByteArray(4096, 'x'));
        }
        addCopy(QStringLiteral("23.01.2004.DB"), {QStringLiteral("Первая")});
        startOnBackupPage();
        // The junk was the entry chosen at the start, so there is nothing to view; a good copy has
        // to bring the view back.
        QVERIFY(!view()->isVisible());
        clickRow(0);
        QVERIFY(view()->isVisible());
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Первая")});
        clickRow(1);
        // One error in total, which also shows that the attempt at start-up raised none: a box is
        // for a copy the user chose.
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().startsWith(QStringLiteral("Резервная копия «29.01.2004.DB» не открывается.\n")),
                 qPrintable(boxes.errors().first()));
        QVERIFY(!copy().isOpen());
        clickRow(0);
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Первая")});
        QCOMPARE(boxes.errors().size(), 1);
    }

    void theViewCannotChangeACopy()
    {
        addCopy(QStringLiteral("23.01.2004.DB"), {QStringLiteral("Первая"), QStringLiteral("Вторая")});
        // Reads the file anew at each call, so the two results can be compared byte by byte.
        const auto bytes = [this] {
            QFile file(recoil() + QStringLiteral("/23.01.2004.DB"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // Taken before the program starts, so that a change made merely by opening the copy would
        // be noticed too.
        const QByteArray before = bytes();
        startOnBackupPage();
        // Goes to the copy's own connection, past the widgets: the refusal has to come from the
        // database and not from a grid that offers no editing.
        QSqlQuery query(copy().database().connection());
        QVERIFY(!query.exec(QStringLiteral("DELETE FROM ZarvoBase")));
        QCOMPARE(copy().rowCount(), 2);
        // The tables' connection knows nothing of the copy.
        QVERIFY(!QSqlQuery(window->database().connection()).exec(QStringLiteral("SELECT * FROM stock_copy.ZarvoBase")));
        // The window is destroyed before the second reading, so that its connections are closed
        // and nothing is left to be written.
        window.reset();
        QCOMPARE(bytes(), before);
    }

    void theFilterRowOffersTheStockListsAndSortingWorks()
    {
        // The stock has Одежда and Игрушки, the copy has Обувь and Одежда. The different sets tell
        // whether the filter's choices come from the stock or from the copy.
        folder->addStock(QStringLiteral("Одежда"), QStringLiteral("Пальто"), 1, 50);
        folder->addStock(QStringLiteral("Игрушки"), QStringLiteral("Мяч"), 1, 5);
        addCopy(QStringLiteral("23.01.2004.DB"), {QStringLiteral("Сапоги"), QStringLiteral("Валенки")});
        folder->exec(QStringLiteral("../Recoil/23.01.2004.DB"),
                     QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES ('Одежда', 'Шуба', 1, 300)"));
        // Adding the goods renewed the date set by init(). Without setting it again, start-up
        // could add a copy of its own to the folder.
        setStockChanged(clock.today());
        startOnBackupPage();
        auto *cell = view()->findChild<QComboBox *>(QStringLiteral("filter_Name"));
        QVERIFY(cell);
        QStringList offered;
        for (int row = 0; row < cell->count(); ++row)
            offered << cell->itemText(row);
        // Игрушки is in the stock alone and must be offered; Обувь is in the copy alone and must
        // not.
        QVERIFY2(offered.contains(QStringLiteral("Игрушки")) && !offered.contains(QStringLiteral("Обувь")),
                 qPrintable(offered.join(',')));
        QVERIFY(pickFromList(cell, QStringLiteral("Одежда")));
        QCOMPARE(goodsOnView(), QStringList{QStringLiteral("Шуба")});
        QCOMPARE(view()->footerText(QStringLiteral("Summa")), TextForms::money(300.0));
        // Clearing from code takes three steps: no entry chosen, an empty filter text, and then
        // the filter applied by hand, after which all three goods are back.
        cell->setCurrentIndex(-1);
        view()->setFilterText(QStringLiteral("Name"), QString());
        browser()->applyFilterRow();
        QCOMPARE(copy().rowCount(), 3);

        QHeaderView *header = view()->tableView()->horizontalHeader();
        // The field's index in the record set serves as the column number in the header, so the
        // two orders have to agree.
        const int section = copy().fieldIndex(QStringLiteral("Grup"));
        // Five pixels inside the left edge of the section lands on the column itself.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(section) + 5, 5));
        QCOMPARE(goodsOnView(), (QStringList{QStringLiteral("Валенки"), QStringLiteral("Сапоги"), QStringLiteral("Шуба")}));
        QVERIFY(boxes.shown.isEmpty());
    }

    void closingPurgesOldInvoicesAndSoldOutGoods_data() { EngineTables::addEngineRows(); }
    void closingPurgesOldInvoicesAndSoldOutGoods()
    {
        QFETCH(Engine, engine);
        makeTables(engine);
        // One minute separates the two headers. 27 November is 60 days before the clock's day and
        // goes with its line; 28 November is 59 days before it and stays.
        const int old =
            tables->addHeader(QStringLiteral("2003-11-27 23:59:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        tables->addLine(old, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        tables->addHeader(QStringLiteral("2003-11-28 00:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        // Both goods have the same old date and differ in quantity: the one with 0 left is
        // deleted, the one with 1 is kept however old it is.
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Проданные"), 0, 1, QStringLiteral("2003-11-26"));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Остаток"), 1, 1, QStringLiteral("2003-11-26"));
        // With the clock's day set last, start-up has no copy to make, and the case is about the
        // purge alone.
        setTablesChanged(clock.today());
        startOnTables();
        QVERIFY(window->close());
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        QCOMPARE(count(QStringLiteral("Invoice2")), 0);
        QCOMPARE(tables->scalar(QStringLiteral("SELECT Grup FROM ZarvoBase")).toString(), QStringLiteral("Остаток"));
        QVERIFY(boxes.shown.isEmpty());
    }

    // A purge at close that cannot reach the server is told of once, and the program closes all
    // the same; a later close purges.
    void closingWithTheServerDownClosesAndALaterClosePurges()
    {
        makeTables(Engine::Server);
        const int old =
            tables->addHeader(QStringLiteral("2003-11-27 23:59:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        tables->addLine(old, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Проданные"), 0, 1, QStringLiteral("2003-11-26"));
        startOnTables();
        // Stopped after the start, so the program has its lists open and meets the lost connection
        // when it closes.
        server->stop();
        // The result is kept and the server started again before anything is checked; a failing
        // check leaves the function at once and would leave the server down for later cases.
        const bool closed = window->close();
        server->start();
        QVERIFY(closed);
        QVERIFY(!window->isVisible());
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(
            boxes.errors().first().startsWith(
                QStringLiteral("Старые накладные и проданные товары не удалены: нет связи с сервером базы данных «127.0.0.1:%1».")
                    .arg(server->port())),
            qPrintable(boxes.errors().first()));
        // One header, one line and one sold-out record make 3, so nothing was deleted in part.
        QCOMPARE(count(QStringLiteral("Invoice1")) + count(QStringLiteral("Invoice2")) + count(QStringLiteral("ZarvoBase")), 3);

        // The old window was built with boxes and goes first; the boxes are then renewed so that
        // the error from before does not count against the second run.
        window.reset();
        boxes = ScriptedMessageBoxes();
        startOnTables();
        QVERIFY(window->close());
        QVERIFY(boxes.shown.isEmpty());
        QCOMPARE(count(QStringLiteral("Invoice1")) + count(QStringLiteral("Invoice2")) + count(QStringLiteral("ZarvoBase")), 0);
    }

    void closingFollowsTheSwitchesAndDayCountsOfTheSettingsTab()
    {
        // The invoice is six days old, and the sold-out goods are over a year old, so each would
        // go if its own switch and day count allowed it.
        folder->addHeader(QStringLiteral("2004-01-20 12:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Проданные"), 0, 1, QStringLiteral("2003-01-01"));
        startWindow();
        // The change is made in the open window and not in a settings file, so the purge has to
        // use the values as they stand at close.
        window->settingsArea()->invoiceAgeSpin()->setValue(6);
        // A click toggles the box, which is on at the start; the check after it makes sure that it
        // is off now.
        window->settingsArea()->stockOnBox()->click();
        QVERIFY(!window->settingsArea()->stockOnBox()->isChecked());
        QVERIFY(window->close());
        // The invoice of the 20th goes at an age of 6 days, and the sold-out goods stay because
        // their switch is off.
        QCOMPARE(folder->scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt(), 0);
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
    }

    void aFailedPurgeKeepsTheWindowOpen_data() { EngineTables::addEngineRows(); }
    void aFailedPurgeKeepsTheWindowOpen()
    {
        QFETCH(Engine, engine);
        makeTables(engine);
        const int old =
            tables->addHeader(QStringLiteral("2003-01-01 12:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1);
        tables->addLine(old, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        setTablesChanged(clock.today());
        // The lines cannot be deleted: a read-only table file, a server that refuses.
        std::unique_ptr<ReadOnlyFile> lines;
        if (tables->isServer()) {
            // On the server the delete itself is refused, while the folder engine gets the same
            // effect from a file that cannot be written.
            tables->refuse(QStringLiteral("DELETE"), QStringLiteral("Invoice2"));
        } else {
            lines = std::make_unique<ReadOnlyFile>(tables->folder().dataFile(QStringLiteral("Invoice2.DB")));
            // A file that stays writable would let the purge succeed, so there would be nothing to
            // test.
            if (!lines->isReadOnly())
                QSKIP("this file system cannot make a file read-only");
        }
        startOnTables();
        // An error other than a lost connection keeps the window open, so the user sees it and can
        // try again.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(boxes.errors().size(), 1);
        // Closing again runs the purge again.
        QVERIFY(!window->close());
        QCOMPARE(boxes.errors().size(), 2);
        // The header is still there although its own table could be written: header and lines are
        // deleted together or not at all.
        QCOMPARE(count(QStringLiteral("Invoice1")), 1);
        // Destroyed here, while the refusal still holds, so that cleanup() has no open window left
        // to close.
        window.reset();
    }
};

QTEST_MAIN(BackupBrowserTest)
#include "tst_backupbrowser.moc"
