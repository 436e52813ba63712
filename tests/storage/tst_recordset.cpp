#include "FixedClock.h"
#include "ProgramLists.h"
#include "ReadOnlyFile.h"
#include "TableLock.h"
#include "TestProgramFolder.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"
#include "storage/Values.h"

#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// How a table file is kept from the program in a test.
enum class Hold { ReadLock, WriteLock, ReadOnly, Full };
} // namespace
// Lets Hold travel through a QTest data column and QFETCH. The macro specialises a Qt template, so
// it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Hold)

class RecordSetTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // Members are destroyed in reverse order, so the database goes before the places it was
    // connected with, and both go before the folder with the files.
    std::unique_ptr<Places> places;
    std::unique_ptr<Database> database;

    // Expects database to be empty. make_unique builds the new Database before the old pointer is
    // released, so without a reset first two objects named Database1 would exist for a moment, and
    // the old one would outlive the places replaced just before.
    void connectDatabase()
    {
        places = std::make_unique<Places>(folder->places());
        database = std::make_unique<Database>(QStringLiteral("Database1"));
        database->connect(*places);
    }

private slots:
    // Qt Test calls this before each test function, and again before each data row, so no row sees
    // records left by another.
    void init()
    {
        // The folder comes first because connectDatabase takes the paths from it.
        folder = std::make_unique<TestProgramFolder>();
        connectDatabase();
    }
    void cleanup()
    {
        // The connection is closed before its folder goes, so no table file is still open when the
        // folder object is destroyed. It also leaves database empty, as the next connectDatabase
        // expects.
        database.reset();
        folder.reset();
    }

    void newKeysStayUniqueAfterDeletes_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("remove");
        QTest::newRow("stock") << "INSERT INTO ZarvoBase (Name, Kol) VALUES (:TName, 1)"
                               << "DELETE FROM ZarvoBase WHERE ID=:Key";
        QTest::newRow("headers") << "INSERT INTO Invoice1 (Sender, Summa) VALUES (:TName, 1)"
                                 << "DELETE FROM Invoice1 WHERE Code=:Key";
        QTest::newRow("lines") << "INSERT INTO Invoice2 (Sootv, Name) VALUES (1, :TName)"
                               << "DELETE FROM Invoice2 WHERE ID=:Key";
    }
    void newKeysStayUniqueAfterDeletes()
    {
        QFETCH(QString, insert);
        QFETCH(QString, remove);
        ProgramLists sets(*database);
        Statement inserting(*database, insert);
        QSet<int> keys;
        for (int i = 0; i < 3; ++i) {
            inserting.bindWritten(QStringLiteral("TName"), QStringLiteral("товар %1").arg(i)).run();
            QCOMPARE(inserting.rowsAffected(), 1);
            keys.insert(inserting.lastInsertId().toInt());
        }
        // The newest row goes; its key must never be handed out again.
        const int newest = *std::max_element(keys.begin(), keys.end());
        Statement removing(*database, remove);
        removing.bind(QStringLiteral("Key"), newest).run();
        QCOMPARE(removing.rowsAffected(), 1);
        inserting.bindWritten(QStringLiteral("TName"), QStringLiteral("ещё")).run();
        const int fresh = inserting.lastInsertId().toInt();
        QVERIFY(!keys.contains(fresh));
        QVERIFY(fresh > newest);
    }

    void summaReadsEmptyValuesAsZero()
    {
        folder->exec(
            QStringLiteral("ZarvoBase.DB"),
            QStringLiteral("INSERT INTO ZarvoBase (Name, Kol, Price) VALUES ('a', 2, 3.5), ('b', NULL, 4), ('c', 5, NULL)"));
        ProgramLists sets(*database);
        sets.stock.list.open();
        QCOMPARE(sets.stock.list.rowCount(), 3);
        QCOMPARE(sets.stock.list.valueAt(0, QStringLiteral("Summa")).toDouble(), 7.0);
        QCOMPARE(sets.stock.list.valueAt(1, QStringLiteral("Summa")).toDouble(), 0.0);
        QCOMPARE(sets.stock.list.valueAt(2, QStringLiteral("Summa")).toDouble(), 0.0);
        QCOMPARE(sets.stock.list.sum(QStringLiteral("Summa")), 7.0);
    }

    void filterBindsValuesAndSurvivesReopening()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги 'Зима'"), 1, 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Скидка 50%"), 2, 10);
        folder->addStock(QStringLiteral("Одежда"), QStringLiteral("Скидка 505"), 3, 10);
        ProgramLists sets(*database);
        sets.stock.list.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, QStringLiteral("'Зима'")}});
        sets.stock.list.open();
        QCOMPARE(sets.stock.list.rowCount(), 1);
        QCOMPARE(sets.stock.list.text(QStringLiteral("Grup")), QStringLiteral("Сапоги 'Зима'"));

        // % typed by the user is matched as itself, not as a pattern.
        sets.stock.list.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, QStringLiteral("50%")}});
        sets.stock.list.refresh();
        QCOMPARE(sets.stock.list.rowCount(), 1);
        QCOMPARE(sets.stock.list.text(QStringLiteral("Grup")), QStringLiteral("Скидка 50%"));

        sets.stock.list.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Обувь")},
                                   {QStringLiteral("Kol"), Condition::Op::Greater, 1}});
        sets.stock.list.setStatement(QStringLiteral("Select * From ZarvoBase WHERE Kol<>0"));
        sets.stock.list.refresh();
        QCOMPARE(sets.stock.list.rowCount(), 1);
        QCOMPARE(sets.stock.list.sum(QStringLiteral("Summa")), 20.0);
    }

    void columnsFollowTheStatement()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10);
        ProgramLists sets(*database);
        RecordSet &list = sets.backups.view; // no statement of its own, Summa calculated
        list.setStatement(QStringLiteral("Select Name, Kol, Price from ZarvoBase"));
        list.open();
        QCOMPARE(list.fieldNames(), QStringList({"Name", "Kol", "Price", "Summa"}));
        list.refresh();
        QCOMPARE(list.fieldNames(), QStringList({"Name", "Kol", "Price", "Summa"}));

        list.close();
        list.setStatement(QStringLiteral("Select Grup from ZarvoBase"));
        list.open();
        QCOMPARE(list.fieldNames(), QStringList({"Grup", "Summa"}));
        QCOMPARE(list.text(QStringLiteral("Grup")), QStringLiteral("Сапоги"));

        list.setCalculatedSumma(false);
        list.refresh();
        QCOMPARE(list.fieldNames(), QStringList({"Grup"}));
    }

    void parametersNotSetAreEmpty()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10);
        ProgramLists sets(*database);
        RecordSet &list = sets.backups.view;
        list.setStatement(QStringLiteral("Select * from ZarvoBase Where Kol=:Kol or :Kol is null"));
        list.setParameter(QStringLiteral("Kol"), 3);
        list.open();
        QVERIFY(list.isEmpty());
        // Run again without the parameter, the statement sees it empty, not the 3 of before.
        list.clearParameters();
        list.refresh();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.text(QStringLiteral("Grup")), QStringLiteral("Сапоги"));
    }

    void readingLeavesTheTablesFreeForOthers()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 1, 20);
        ProgramLists sets(*database);
        sets.stock.list.open();
        QCOMPARE(sets.stock.list.text(QStringLiteral("Grup")), QStringLiteral("Сапоги"));
        QCOMPARE(sets.stock.list.sum(QStringLiteral("Summa")), 40.0);
        // Another workstation writes at once: the list holds no lock while it is only shown.
        folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("DELETE FROM ZarvoBase WHERE Grup='Туфли'"));
        sets.stock.list.refresh();
        QCOMPARE(sets.stock.list.rowCount(), 1);
        QCOMPARE(sets.stock.list.sum(QStringLiteral("Summa")), 20.0);
    }

    void unknownFilterFieldIsRefused()
    {
        ProgramLists sets(*database);
        sets.stock.list.setFilter({{QStringLiteral("Name) OR (1=1"), Condition::Op::Equal, 1}});
        QVERIFY_THROWS_EXCEPTION(Failure, sets.stock.list.open());
    }

    void pagesKeepOneOrderUnderTies()
    {
        // More rows than one page, all equal in the sort field: no row may be shown twice or lost.
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                                    "INSERT INTO ZarvoBase (Name, Grup, Kol, Price) SELECT 'same', 'g' || i, i, 1 FROM n"));
        ProgramLists sets(*database);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            sets.stock.list.setSort(QStringLiteral("Name"), order);
            sets.stock.list.refresh();
            QCOMPARE(sets.stock.list.rowCount(), 1000);
            QSet<int> seen;
            for (int row = 0; row < sets.stock.list.rowCount(); ++row)
                seen.insert(sets.stock.list.valueAt(row, QStringLiteral("ID")).toInt());
            QCOMPARE(seen.size(), 1000);
        }
        sets.stock.list.setSort(QStringLiteral("Kol"), Qt::DescendingOrder);
        sets.stock.list.refresh();
        QCOMPARE(sets.stock.list.valueAt(0, QStringLiteral("Kol")).toDouble(), 1000.0);
        QCOMPARE(sets.stock.list.valueAt(999, QStringLiteral("Kol")).toDouble(), 1.0);
        QVERIFY(sets.stock.list.last());
        QCOMPARE(sets.stock.list.currentRow(), 999);
        QVERIFY(!sets.stock.list.next());
        QVERIFY(sets.stock.list.moveTo(500));
        QCOMPARE(sets.stock.list.value(QStringLiteral("Kol")).toDouble(), 500.0);
    }

    void findRowOverAnIndexedColumnAloneKeepsTheOrderShown()
    {
        // The engine could answer from the index of that column, in an order of its own.
        for (const char *grup : {"Сапоги", "пальто", "сапоги детские", "Ёлка"})
            folder->addStock(QStringLiteral("Обувь"), QString::fromUtf8(grup), 1, 1);
        ProgramLists sets(*database);
        RecordSet &stock = sets.stock.list;
        for (const Filter &filter : {Filter{}, Filter{{QStringLiteral("Grup"), Condition::Op::Greater, QStringLiteral("")}}}) {
            stock.setFilter(filter);
            stock.refresh();
            for (const char *text : {"ёлка", "пальто", "сапоги"}) {
                const QString typed = QString::fromUtf8(text);
                int shown = -1;
                for (int row = 0; row < stock.rowCount() && shown < 0; ++row) {
                    if (stock.valueAt(row, QStringLiteral("Grup")).toString().contains(typed, Qt::CaseInsensitive))
                        shown = row;
                }
                QCOMPARE(stock.findRow({{{QStringLiteral("Grup"), Condition::Op::Contains, typed}}}, 0), shown);
            }
        }
    }

    void findRowFailureIsAFailure()
    {
        ProgramLists sets(*database);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10.5);
        sets.stock.list.open();
        database->connection().exec(QStringLiteral("DROP TABLE main.ZarvoBase"));
        QVERIFY_THROWS_EXCEPTION(
            Failure, sets.stock.list.findRow({{{QStringLiteral("Grup"), Condition::Op::Contains, QStringLiteral("с")}}}, 0));
    }

    void detailFollowsCurrentHeader()
    {
        const int first = folder->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        const int second = folder->addHeader(QStringLiteral("2004-01-27 10:00:00"), QStringLiteral("В"), QStringLiteral("Г"), 2);
        folder->addLine(first, QStringLiteral("к"), QStringLiteral("одна"), 1, 1);
        folder->addLine(second, QStringLiteral("к"), QStringLiteral("две-1"), 1, 1);
        folder->addLine(second, QStringLiteral("к"), QStringLiteral("две-2"), 1, 1);
        ProgramLists sets(*database);
        sets.openAtStartUp();
        QCOMPARE(sets.invoices.lines.rowCount(), 1);
        sets.invoices.journal.last();
        QCOMPARE(sets.invoices.lines.rowCount(), 2);
        QCOMPARE(sets.invoices.lines.valueAt(0, QStringLiteral("Sootv")).toInt(), second);
        sets.invoices.journal.setFilter({{QStringLiteral("Code"), Condition::Op::Equal, -1}});
        sets.invoices.journal.refresh();
        QVERIFY(sets.invoices.lines.isEmpty());
    }

    void emptyJournalShowsNoLines()
    {
        folder->addLine(0, QStringLiteral("к"), QStringLiteral("без накладной"), 1, 1);
        ProgramLists sets(*database);
        sets.openAtStartUp();
        QVERIFY(sets.invoices.journal.isEmpty());
        QVERIFY(sets.invoices.lines.isEmpty());
    }

    void categoryVanishesWhenNoRecordHoldsIt()
    {
        const int id = folder->addStock(QStringLiteral("Редкое"), QStringLiteral("x"), 1, 1);
        folder->addStock(QStringLiteral("Обычное"), QStringLiteral("y"), 1, 1);
        ProgramLists sets(*database);
        sets.openAtStartUp();
        QCOMPARE(sets.stock.categories.rowCount(), 2);
        folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {id});
        QCOMPARE(sets.stock.categories.rowCount(), 2); // until it is reopened
        sets.stock.categories.refresh();
        QCOMPARE(sets.stock.categories.rowCount(), 1);
        QCOMPARE(sets.stock.categories.text(QStringLiteral("Name")), QStringLiteral("Обычное"));
    }

    void writtenTextsMustFitTheTables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::newRow("255 Cyrillic") << QString(255, QChar(0x0416)) << true << QString();
        QTest::newRow("256 characters")
            << QString(256, QLatin1Char('a')) << false
            << QStringLiteral("Текст длиннее 255 знаков не помещается в таблицу: «%1…»").arg(QString(40, QLatin1Char('a')));
        QTest::newRow("quotes") << QStringLiteral("«Ёлка» \"x\" 'y' №5") << true << QString();
        QTest::newRow("not in Windows-1251")
            << QStringLiteral("日本") << false
            << QStringLiteral("Текст «日本» содержит знаки, которых нет в кодировке Windows-1251.");
        QTest::newRow("both: the length is said")
            << QString(256, QChar(0x65E5)) << false
            << QStringLiteral("Текст длиннее 255 знаков не помещается в таблицу: «%1…»").arg(QString(40, QChar(0x65E5)));
    }
    void writtenTextsMustFitTheTables()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        ProgramLists sets(*database);
        Statement inserting(*database, QStringLiteral("INSERT INTO ZarvoBase (Name) VALUES (:TName)"));
        if (accepted) {
            inserting.bindWritten(QStringLiteral("TName"), text).run();
            QCOMPARE(inserting.rowsAffected(), 1);
            QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT Name FROM ZarvoBase")).toString(),
                     text);
        } else {
            try {
                inserting.bindWritten(QStringLiteral("TName"), text).run();
                QFAIL("the text was written");
            } catch (const Failure &failure) {
                QCOMPARE(failure.message(), message);
            }
            QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 0);
        }
    }

    void rollbackUndoesEveryAttachedTable()
    {
        ProgramLists sets(*database);
        Statement stockRecord(*database, QStringLiteral("INSERT INTO ZarvoBase (Name, Kol) VALUES ('a', 1)"));
        {
            WriteTransaction transaction(*database);
            Statement(*database, QStringLiteral("INSERT INTO Invoice1 (Sender, Summa) VALUES ('a', 1)")).run();
            stockRecord.run();
            // leaving without commit
        }
        QCOMPARE(folder->scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt(), 0);
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 0);
        {
            WriteTransaction transaction(*database);
            stockRecord.run();
            transaction.commit();
        }
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
    }

    void tableFileFaultsNameTheFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content"); // empty: the file is removed
        QTest::newRow("missing stock table") << "ZarvoBase.DB" << QByteArray();
        QTest::newRow("missing headers") << "Invoice1.DB" << QByteArray();
        // Neither this text nor the filler of the next row begins with the header of an SQLite
        // file, so the files exist but cannot be read as databases.
        QTest::newRow("lines not a database")
            << "Invoice2.DB" << QByteArray("This is not a table at all, just words.\n").repeated(200);
        QTest::newRow("working table not a database") << "Temp.db" << QByteArray(4096, '\x01');
    }
    void tableFileFaultsNameTheFile()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        // The shared connection is closed before its files are removed or overwritten; on Windows
        // an open file could not be removed at all.
        database.reset();
        QFile::remove(folder->dataFile(file));
        if (!content.isEmpty()) {
            // The inner block closes the file, which flushes what was written before connect reads
            // it.
            QFile out(folder->dataFile(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        Database db;
        try {
            db.connect(folder->places());
            QFAIL("connect should fail");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(file), qPrintable(failure.message()));
        }
        // A connect that fails halfway, perhaps after other files were opened, must not leave the
        // object looking connected.
        QVERIFY(!db.isConnected());
        // SQLite by default creates a database file that is missing, so connect has to prevent
        // that: an empty new table would hide the loss of the real one.
        if (content.isEmpty())
            QVERIFY(!QFile::exists(folder->dataFile(file))); // never made by the program
    }

    void fileWithoutItsTableIsRefused()
    {
        database.reset();
        folder->exec(QStringLiteral("Invoice1.DB"), QStringLiteral("DROP TABLE Invoice1"));
        Database db;
        try {
            db.connect(folder->places());
            QFAIL("connect should fail");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QStringLiteral("Invoice1.DB")));
            QVERIFY(failure.message().contains(QStringLiteral("Invoice1")));
        }
    }
    void failuresNameTheFileAndTheCause_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<QString>("statement"); // a selection is opened, others are run; empty: a write begins
        QTest::addColumn<QString>("message");   // %1 is the file's path
        const QString busy = QStringLiteral("База данных занята другой рабочей станцией: таблица «%1».");
        const QString readOnly = QStringLiteral("Файл «%1» открыт только для чтения.");
        QTest::newRow("reading a stock table another holds")
            << "ZarvoBase.DB" << Hold::ReadLock << "select * from ZarvoBase" << busy;
        QTest::newRow("writing headers another writes")
            << "Invoice1.DB" << Hold::WriteLock << "INSERT INTO Invoice1 (Sender, Summa) VALUES ('a', 1)" << busy;
        QTest::newRow("beginning to write while another writes lines") << "Invoice2.DB" << Hold::WriteLock << "" << busy;
        QTest::newRow("writing a read-only stock table")
            << "ZarvoBase.DB" << Hold::ReadOnly << "UPDATE ZarvoBase SET Kol=1" << readOnly;
        QTest::newRow("emptying a read-only working table")
            << "Temp.db" << Hold::ReadOnly << "DELETE FROM Temp WHERE ID<>0" << readOnly;
        QTest::newRow("writing a stock table that cannot grow")
            << "ZarvoBase.DB" << Hold::Full << "INSERT INTO ZarvoBase (Name) VALUES (zeroblob(100000))"
            << QStringLiteral("Ошибка при работе с таблицей «%1»: на диске нет места");
    }
    void failuresNameTheFileAndTheCause()
    {
        QFETCH(QString, file);
        QFETCH(Hold, hold);
        QFETCH(QString, statement);
        QFETCH(QString, message);
        const QString path = folder->dataFile(file);
        database.reset();
        std::unique_ptr<ReadOnlyFile> readOnly;
        if (hold == Hold::ReadOnly) {
            readOnly = std::make_unique<ReadOnlyFile>(path);
            if (!readOnly->isReadOnly())
                QSKIP("this file system cannot make a file read-only for this user");
        }
        connectDatabase();
        database->setBusyTimeout(50ms);
        if (hold == Hold::Full) {
            // The file may not grow past the pages it has, as on a full disk.
            QSqlQuery limit = database->prepare(QStringLiteral("PRAGMA main.max_page_count = 1"));
            Database::exec(limit);
        }
        std::unique_ptr<TableLock> lock;
        if (hold == Hold::ReadLock || hold == Hold::WriteLock)
            lock =
                std::make_unique<TableLock>(path, hold == Hold::ReadLock ? TableLock::Kind::Exclusive : TableLock::Kind::Write);
        ProgramLists sets(*database);
        try {
            if (statement.isEmpty()) {
                database->beginWrite();
            } else if (statement.startsWith(QLatin1String("select"))) {
                sets.backups.view.setStatement(statement);
                sets.backups.view.open();
            } else {
                Statement(*database, statement).run();
            }
            QFAIL("the statement should fail");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), message.arg(path));
        }
    }

    void aDamagedPageIsAFailureNotAShortPage()
    {
        // Rows long enough to fill many pages; the article, which no index holds, marks each row.
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                    "INSERT INTO ZarvoBase (Name, Grup, Artikul, Kol, Price) "
                                    "SELECT 'к', 'г', printf('MARK%05d', i) || hex(zeroblob(100)), i, 1 FROM n"));
        database.reset();
        const QString path = folder->dataFile(QStringLiteral("ZarvoBase.DB"));
        const int pageSize = folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("PRAGMA page_size")).toInt();
        {
            // The page that holds row 2000 of the table gets a header no page can have.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            const qint64 at = file.readAll().indexOf("MARK02000");
            QVERIFY(at > 0);
            QVERIFY(file.seek(at / pageSize * pageSize));
            file.write(QByteArray(8, '\xff'));
        }
        connectDatabase();
        ProgramLists sets(*database);
        sets.stock.list.open();
        QCOMPARE(sets.stock.list.rowCount(), 3000); // counted by an index, whose pages are whole
        QCOMPARE(sets.stock.list.valueAt(0, QStringLiteral("Kol")).toDouble(), 1.0);
        try {
            sets.stock.list.valueAt(1999, QStringLiteral("Kol"));
            QFAIL("a damaged page should fail");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), QStringLiteral("Файл «%1» повреждён или не является файлом базы данных.").arg(path));
        }
        // The rows read before stay; the damaged ones keep failing until the list is opened again.
        QCOMPARE(sets.stock.list.valueAt(1, QStringLiteral("Kol")).toDouble(), 2.0);
        QVERIFY(sets.stock.list.rowAvailable(1));
        QVERIFY(!sets.stock.list.rowAvailable(1999));
    }

    // One row for each table file. The last drops two columns, so the message must turn to the
    // plural and name both, in the order given here.
    void aTableWithoutItsColumnsIsRefused_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("message"); // %1 is the file's path
        QTest::newRow("stock without prices")
            << "ZarvoBase.DB"
            << "ZarvoBase" << QStringList{"Price"} << "В таблице ZarvoBase файла «%1» нет столбца Price.";
        QTest::newRow("headers without their moment")
            << "Invoice1.DB"
            << "Invoice1" << QStringList{"Chislo"} << "В таблице Invoice1 файла «%1» нет столбца Chislo.";
        QTest::newRow("lines without quantities")
            << "Invoice2.DB"
            << "Invoice2" << QStringList{"Kol"} << "В таблице Invoice2 файла «%1» нет столбца Kol.";
        QTest::newRow("working table without quantity and price")
            << "Temp.db"
            << "Temp" << QStringList{"Kol", "Price"} << "В таблице Temp файла «%1» нет столбцов Kol, Price.";
    }
    void aTableWithoutItsColumnsIsRefused()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        QFETCH(QStringList, dropped);
        QFETCH(QString, message);
        // The columns are dropped with the shared connection closed, and a new Database then meets
        // the changed table for the first time. The whole message is compared, so connect must
        // name the table, the file and just the missing columns.
        database.reset();
        for (const QString &column : dropped)
            folder->exec(file, QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(table, column));
        Database db;
        try {
            db.connect(folder->places());
            QFAIL("connect should fail");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), message.arg(folder->dataFile(file)));
        }
        QVERIFY(!db.isConnected());
    }
};

// Makes the main function that runs the private slots as tests, except init, cleanup and the _data
// ones, which it calls around them. The class with Q_OBJECT is declared in a .cpp file, so the moc
// output is included below it.
QTEST_MAIN(RecordSetTest)
#include "tst_recordset.moc"
