/*
 * Runs the server setup command against a real PostgreSQL server and temporary program folders,
 * then checks the exit code, the printed text and what the database holds afterwards. One
 * PostgresServer object serves the whole class, while each test creates a database of its own, so
 * no test sees another's tables. Most tests call the command inside this process through
 * runSetup(), which catches both output streams. The last one starts the built executable instead,
 * to cover argument handling and the exit status of the process. Tests that copy records fill the
 * folder first, because the command reads it as it stands at the call.
 */
#include "PostgresServer.h"
#include "TestProgramFolder.h"
#include "server/ServerSetup.h"
#include "server/ServerSetupCommand.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Schema.h"
#include "storage/Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QtTest>

#include <memory>

namespace {

// What one run of the command said, and how it ended.
struct Run {
    // Keeps -1 until the command returns; the tests expect 0 for success, 1 for a refusal or
    // failure and 2 for a wrong call.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the command in this process. Without a folder it is asked for the tables alone, with no
// records to copy.
Run runSetup(const QString &connection, const QString &folder = {})
{
    // The streams below write into this object's strings through pointers, so it is declared
    // before them and destroyed after them.
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.exitCode = runServerSetupCommand(connection, folder, out, err);
    return run;
}

QString described(const Run &run)
{
    // Both texts go in with one arg() call: in a chained call, a percent sign followed by a digit
    // in the first text would be taken for a placeholder of the second.
    return QStringLiteral("exit %1\n--- out:\n%2--- err:\n%3").arg(run.exitCode).arg(run.out, run.err);
}

// The program's tables and everything else the current schema holds, by name.
QStringList tablesOn(const PostgresServer &server, const QString &database)
{
    // string_agg over no rows gives NULL; COALESCE makes that an empty text and SkipEmptyParts an
    // empty list, not a list with one empty name. The information schema lists views here as well
    // as tables, and PostgreSQL has folded names written without quotes to lower case.
    return server
        .scalar(database, QStringLiteral("SELECT COALESCE(string_agg(table_name, ',' ORDER BY table_name), '') "
                                         "FROM information_schema.tables WHERE table_schema = current_schema()"))
        .toString()
        .split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Every row of a table file, by key, as text: a value the server holds as the same number reads alike.
QStringList folderRows(const TestProgramFolder &folder, const QString &file, const QString &columns, const QString &key)
{
    // The table is named after its file without the extension: ZarvoBase.DB is queried as
    // ZarvoBase. The columns must not be NULL in a row that is to be seen, because || with a NULL
    // gives NULL and group_concat leaves such a row out.
    return folder
        .scalar(file, QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT %1 AS r FROM %2 ORDER BY %3)")
                          .arg(columns, QFileInfo(file).completeBaseName(), key))
        .toString()
        .split(QLatin1Char('|'));
}

QByteArray fileHash(const QString &path)
{
    // A file that cannot be opened gives an empty array, unlike the 32 bytes of a digest.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Sorted by name and in lower case, as tablesOn() returns them, so that the two lists can be
// compared directly.
const QStringList programTables{QStringLiteral("invoice1"), QStringLiteral("invoice2"), QStringLiteral("zarvobase"),
                                QStringLiteral("zarvopostings"), QStringLiteral("zarvostockchanged")};

} // namespace

// "zarvo --server-setup": the program's tables made on a real server, the records of real table
// files copied into them, all or nothing.
class ServerSetupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> m_server;

    // Valid only between initTestCase() and cleanupTestCase(), as the pointer is not checked.
    PostgresServer &server() { return *m_server; }

    // A folder with a stock, invoices and their lines whose keys have gaps, values the program's
    // own writing never leaves (an empty text as a quantity) and a line whose invoice is gone.
    static void fillFolder(const TestProgramFolder &folder)
    {
        // The three addStock() calls take the keys 1, 2 and 3, and the inserts name 50 and 60
        // themselves. After the deletion 1, 3 and 50 remain, while the highest key ever used is
        // 60, so the server has to go on with 61.
        const QString stock = QStringLiteral("ZarvoBase.DB");
        folder.addStock(QStringLiteral("Крепёж"), QStringLiteral("Гвоздь"), 10, 0.1, QStringLiteral("2004-01-26"),
                        QStringLiteral("Мелочь"), QStringLiteral("А-1"), QStringLiteral("Завод"), QStringLiteral("Россия"));
        folder.addStock(QStringLiteral("Крепёж"), QStringLiteral("Шуруп"), 3, 2.5);
        folder.addStock(QStringLiteral("Краска"), QStringLiteral("Эмаль «Ёлка»"), 1.25, 1234567.891);
        // SQLite keeps an empty text even in a number column. The copy must turn this Kol into
        // NULL, but leave the empty Grup, a text column, as an empty text.
        folder.exec(stock, QStringLiteral(
                               "INSERT INTO ZarvoBase (ID, Name, Grup, Kol, Price, Data) VALUES (50, 'Клей', '', '', 7, NULL)"));
        folder.exec(stock, QStringLiteral("INSERT INTO ZarvoBase (ID, Name, Grup, Kol, Price) VALUES (60, 'Ушло', 'x', 0, 1)"));
        // Keys 2 and 60 were handed out and deleted: neither is handed out again.
        folder.exec(stock, QStringLiteral("DELETE FROM ZarvoBase WHERE ID IN (2, 60)"));

        // The headers end up with the keys 1, 2 and 7, so the next one on the server is 8. The
        // last has an empty text as its Summa, which has to arrive as NULL.
        const QString headers = QStringLiteral("Invoice1.DB");
        folder.addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 1.0);
        folder.addHeader(QStringLiteral("2004-01-27 00:00:00"), QStringLiteral("Поставщик"), QStringLiteral("Склад"), 7.5);
        folder.exec(headers, QStringLiteral("INSERT INTO Invoice1 (Code, Chislo, Sender, Recipien, Summa) "
                                            "VALUES (7, '2004-02-01 12:30:00', 'Склад', 'Магазин', '')"));

        const QString lines = QStringLiteral("Invoice2.DB");
        folder.exec(lines,
                    QStringLiteral(
                        "INSERT INTO Invoice2 (ID, Sootv, Name, Grup, Kol, Price) VALUES (3, 1, 'Крепёж', 'Гвоздь', 10, 0.1)"));
        folder.exec(
            lines,
            QStringLiteral("INSERT INTO Invoice2 (ID, Sootv, Name, Grup, Kol, Price) VALUES (10, 7, 'Краска', 'Эмаль', 1, 7.5)"));
        folder.exec(lines, QStringLiteral(
                               "INSERT INTO Invoice2 (ID, Sootv, Name, Grup, Kol, Price) VALUES (11, 99, 'Старое', '', 1, 1)"));
        folder.exec(lines, QStringLiteral("DELETE FROM Invoice2 WHERE ID = 11"));
        folder.exec(
            lines,
            QStringLiteral("INSERT INTO Invoice2 (ID, Sootv, Name, Grup, Kol, Price) VALUES (8, 99, 'Без накладной', '', 2, 1)"));
    }

private slots:
    // Qt Test calls this once before the first test, so all tests share the one server and keep
    // apart by database.
    void initTestCase() { m_server = std::make_unique<PostgresServer>(); }
    // Lets go of the server as soon as the last test is done, not when the test object itself is
    // destroyed.
    void cleanupTestCase() { m_server.reset(); }

    // An empty database gets the tables, which a workstation then opens and works on.
    void emptyDatabaseGetsTablesAWorkstationOpens()
    {
        const QString database = server().createDatabase();
        const Run run = runSetup(server().connectionString(database));
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
        // Messages name the server by host and port, without the database, so the expected name is
        // built from the port this server was given.
        const QString name = QStringLiteral("127.0.0.1:%1").arg(server().port());
        QVERIFY2(
            run.out.contains(QStringLiteral("Созданы таблицы ZarvoBase, Invoice1, Invoice2, ZarvoPostings, ZarvoStockChanged.")),
            qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("Сервер базы данных «%1» готов к работе.").arg(name)), qPrintable(run.out));
        QCOMPARE(run.err, QString());
        QCOMPARE(tablesOn(server(), database), programTables);
        // The day of the stock table's last change is the server's, in its one row.
        QCOMPARE(server().scalar(database, QStringLiteral("SELECT COUNT(*) FROM ZarvoStockChanged")).toInt(), 1);
        QCOMPARE(server().scalar(database, QStringLiteral("SELECT Changed = CURRENT_DATE FROM ZarvoStockChanged")).toBool(),
                 true);

        // Nothing is copied from this folder. It only supplies the path of the working table,
        // which connectToServer() takes along with the server's parameters.
        TestProgramFolder folder;
        Database connection;
        connection.connectToServer(ServerConnection::parse(server().connectionString(database)),
                                   folder.places().workingTablePath());
        StockLists lists(connection);
        // Opened while the stock is still empty, so the row inserted below has to come in through
        // refresh().
        lists.list.open();
        QCOMPARE(lists.list.rowCount(), 0);
        // The record and the notice that the stock table changed belong in the same write().
        connection.write([&connection] {
            Statement(connection, QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES (:n, :g, 2, 3)"))
                .bind(QStringLiteral("n"), QStringLiteral("Крепёж"))
                .bind(QStringLiteral("g"), QStringLiteral("Гвоздь"))
                .run();
            connection.stockTableChanged();
        });
        lists.list.refresh();
        QCOMPARE(lists.list.rowCount(), 1);
        QCOMPARE(lists.list.text(QStringLiteral("Grup")), QStringLiteral("Гвоздь"));
        // The first key of a fresh counter. The Summa checked next was never inserted: it comes
        // from Kol and Price, 2 × 3 = 6.
        QCOMPARE(lists.list.value(QStringLiteral("ID")).toInt(), 1);
        QCOMPARE(lists.list.value(QStringLiteral("Summa")).toDouble(), 6.0);
    }

    // Every record comes over with its key; each table hands out keys past every one the folder
    // ever handed out; the checks are told; the folder is only read.
    void folderRecordsComeOverWithTheirKeys()
    {
        TestProgramFolder folder;
        fillFolder(folder);
        const QString data = folder.path() + QStringLiteral("/Data");
        // Taken after the folder is filled and before the command runs. Hidden files are listed
        // too, since QDir leaves them out by default and one left behind by the run would go
        // unnoticed.
        const QStringList filesBefore = QDir(data).entryList(QDir::Files | QDir::Hidden);
        QHash<QString, QByteArray> hashes;
        for (const QString &file : filesBefore)
            hashes.insert(file, fileHash(QDir(data).filePath(file)));

        const QString database = server().createDatabase();
        const Run run = runSetup(server().connectionString(database), data);
        QVERIFY2(run.exitCode == 0, qPrintable(described(run)));
        QVERIFY2(!run.out.contains(QStringLiteral("НЕ СОВПАДАЕТ")), qPrintable(run.out));
        for (const QString &line :
             {QStringLiteral("[1/3] ZarvoBase: записей 3"), QStringLiteral("[2/3] Invoice1: записей 3"),
              QStringLiteral("[3/3] Invoice2: записей 3"),
              QStringLiteral("Следующие ключи: ZarvoBase.ID — 61, Invoice1.Code — 8, Invoice2.ID — 12."),
              QStringLiteral("Проверка: записей в ZarvoBase — в папке 3, на сервере 3: совпадает."),
              QStringLiteral("Проверка: записей в Invoice1 — в папке 3, на сервере 3: совпадает."),
              QStringLiteral("Проверка: записей в Invoice2 — в папке 3, на сервере 3: совпадает."),
              QStringLiteral("Проверка: сумма остатков — в папке 1543210.86, на сервере 1543210.86: совпадает."),
              QStringLiteral("Проверка: строк накладных без накладной — в папке 1, на сервере 1: совпадает."),
              QStringLiteral("перенесено записей 9 из папки «%1».").arg(data)})
            QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral("\n") + run.out));

        // Record by record, an empty text of a number column as no number.
        const auto serverRows = [&](const QStringList &columns, const QString &table) {
            // Each column is cast to text and its NULL spelled out, because a single NULL would
            // make the whole joined row NULL and string_agg would drop it. Rows are sorted by the
            // first column given, so callers must put the key first.
            QStringList texts;
            for (const QString &column : columns)
                texts << QStringLiteral("COALESCE(%1::text, 'NULL')").arg(column);
            return server()
                .scalar(database, QStringLiteral("SELECT string_agg(%1, '|' ORDER BY %3) FROM %2")
                                      .arg(texts.join(QStringLiteral(" || ';' || ")), table, columns.first()))
                .toString()
                .split(QLatin1Char('|'));
        };
        // Record 50 shows the two kinds of empty value side by side: its Grup is still an empty
        // text, hence the two semicolons in a row, while its Kol has become NULL.
        QCOMPARE(serverRows({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Grup"), QStringLiteral("Podgroup"),
                             QStringLiteral("Artikul"), QStringLiteral("Firma"), QStringLiteral("Strana"), QStringLiteral("Kol"),
                             QStringLiteral("Price"), QStringLiteral("Data")},
                            QStringLiteral("ZarvoBase")),
                 QStringList({QStringLiteral("1;Крепёж;Гвоздь;Мелочь;А-1;Завод;Россия;10;0.1;2004-01-26"),
                              QStringLiteral("3;Краска;Эмаль «Ёлка»;NULL;NULL;NULL;NULL;1.25;1234567.891;2004-01-26"),
                              QStringLiteral("50;Клей;;NULL;NULL;NULL;NULL;NULL;7;NULL")}));
        // The same three records as the folder holds them. SQLite writes real numbers as 10.0 and
        // 7.0 where the server writes 10 and 7, so the two sides have separate expected texts, and
        // the quantity of record 50 is still an empty text here.
        QCOMPARE(folderRows(folder, QStringLiteral("ZarvoBase.DB"), QStringLiteral("ID || ';' || Kol || ';' || Price"),
                            QStringLiteral("ID")),
                 QStringList({QStringLiteral("1;10.0;0.1"), QStringLiteral("3;1.25;1234567.891"), QStringLiteral("50;;7.0")}));
        // Midnight keeps its 00:00:00 in the second header, and the empty Summa of header 7 has
        // become NULL.
        QCOMPARE(serverRows({QStringLiteral("Code"), QStringLiteral("Chislo"), QStringLiteral("Sender"),
                             QStringLiteral("Recipien"), QStringLiteral("Summa")},
                            QStringLiteral("Invoice1")),
                 QStringList({QStringLiteral("1;2004-01-26 10:00:00;Склад;Магазин;1"),
                              QStringLiteral("2;2004-01-27 00:00:00;Поставщик;Склад;7.5"),
                              QStringLiteral("7;2004-02-01 12:30:00;Склад;Магазин;NULL")}));
        QCOMPARE(serverRows({QStringLiteral("ID"), QStringLiteral("Sootv"), QStringLiteral("Name"), QStringLiteral("Grup"),
                             QStringLiteral("Kol"), QStringLiteral("Price")},
                            QStringLiteral("Invoice2")),
                 QStringList({QStringLiteral("3;1;Крепёж;Гвоздь;10;0.1"), QStringLiteral("8;99;Без накладной;;2;1"),
                              QStringLiteral("10;7;Краска;Эмаль;1;7.5")}));

        // A new record gets the next key: past the largest, past the deleted ones too.
        QCOMPARE(server().scalar(database, QStringLiteral("INSERT INTO ZarvoBase (Name) VALUES ('Новый') RETURNING ID")).toInt(),
                 61);
        QCOMPARE(server().scalar(database, QStringLiteral("INSERT INTO Invoice2 (Sootv) VALUES (1) RETURNING ID")).toInt(), 12);
        // The invoice header as a posting writes it, through the program's connection.
        Database connection;
        connection.connectToServer(ServerConnection::parse(server().connectionString(database)),
                                   folder.places().workingTablePath());
        // Declared outside the lambda, because the statement that yields the key lives only inside
        // it.
        QVariant code;
        connection.write([&] {
            // The dialect turns the plain INSERT into one that gives back the named key column,
            // which insertedKey() can return only after run().
            Statement insert(connection, connection.dialect().insertReturningKey(
                                             QStringLiteral("INSERT INTO Invoice1 (Chislo, Sender, Recipien, Summa) "
                                                            "VALUES (:c, :s, :r, 0)"),
                                             QStringLiteral("Code")));
            insert.bind(QStringLiteral("c"), QStringLiteral("2004-03-01 09:00:00"))
                .bind(QStringLiteral("s"), QStringLiteral("Склад"))
                .bind(QStringLiteral("r"), QStringLiteral("Магазин"));
            insert.run();
            code = insert.insertedKey();
        });
        // One past 7, the largest header key that came from the folder.
        QCOMPARE(code.toInt(), 8);

        // The folder is as it was: no file written, none added.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden), filesBefore);
        // Equal file names would not reveal a file rewritten in place, so the contents are
        // compared by their hashes.
        for (const QString &file : filesBefore)
            QVERIFY2(fileHash(QDir(data).filePath(file)) == hashes.value(file), qPrintable(file));
    }

    // A database that holds any one of the tables (or a view of the name) is left as it was.
    void databaseHoldingOneOfTheTablesIsRefused_data()
    {
        // The statement runs before the command, and the second column is the end of the sentence
        // the command must then print. Each object made here has the single column Kept, by which
        // the test recognises it afterwards.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("named");
        QTest::newRow("stock table") << QStringLiteral("CREATE TABLE ZarvoBase (Kept int)")
                                     << QStringLiteral("таблица ZarvoBase.");
        // Created in lower case, yet expected in the message as Invoice2: the command prints its
        // own spelling of the name, not the server's.
        QTest::newRow("invoice lines") << QStringLiteral("CREATE TABLE invoice2 (Kept int)")
                                       << QStringLiteral("таблица Invoice2.");
        QTest::newRow("posted ids") << QStringLiteral("CREATE TABLE ZarvoPostings (Kept int)")
                                    << QStringLiteral("таблица ZarvoPostings.");
        // A view takes up the name just as a table does, and the message calls it a table as well.
        QTest::newRow("a view") << QStringLiteral("CREATE VIEW ZarvoStockChanged AS SELECT 1 AS Kept")
                                << QStringLiteral("таблица ZarvoStockChanged.");
    }
    void databaseHoldingOneOfTheTablesIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(QString, named);
        const QString database = server().createDatabase();
        server().execute(database, statement);
        const QStringList before = tablesOn(server(), database);

        TestProgramFolder folder;
        // Gives the folder a record to copy, so the refusal cannot be put down to an empty folder.
        folder.addStock(QStringLiteral("Крепёж"), QStringLiteral("Гвоздь"), 1, 1);
        const Run run = runSetup(server().connectionString(database), folder.path() + QStringLiteral("/Data"));
        QVERIFY2(run.exitCode == 1, qPrintable(described(run)));
        const QString name = QStringLiteral("127.0.0.1:%1").arg(server().port());
        QVERIFY2(run.err.startsWith(QStringLiteral("Ошибка: На сервере базы данных «%1» уже есть %2").arg(name, named)),
                 qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("На сервере базы данных «%1» ничего не изменено.").arg(name)),
                 qPrintable(run.err));
        QCOMPARE(tablesOn(server(), database), before);
        // Equal names do not prove that the object is the same one: a table dropped and made again
        // would keep its name but lose Kept. The column is looked up in lower case, as PostgreSQL
        // stores a name written without quotes.
        QCOMPARE(server()
                     .scalar(database, QStringLiteral("SELECT COUNT(*) FROM information_schema.columns WHERE "
                                                      "table_schema = current_schema() AND column_name = 'kept'"))
                     .toInt(),
                 1);
    }

    // Two tables at once are both named.
    void everyTableThatExistsIsNamed()
    {
        const QString database = server().createDatabase();
        // Created before ZarvoBase and sorted before it too, yet the message must name ZarvoBase
        // first, in the program's own order of tables.
        server().execute(database, QStringLiteral("CREATE TABLE Invoice1 (Kept int)"));
        server().execute(database, QStringLiteral("CREATE TABLE ZarvoBase (Kept int)"));
        const Run run = runSetup(server().connectionString(database));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(QStringLiteral("уже есть таблицы ZarvoBase, Invoice1.")), qPrintable(run.err));
    }

    // A value the server cannot take stops the copy wherever it is found, and nothing of it is
    // left: not the records sent before it, not the tables. Mended in the folder, the same
    // command then goes through.
    void failureMidwayLeavesNothing_data()
    {
        // Each row gives the file to change, a statement that spoils one value in it, one that
        // puts the value right, and the message that must name the table, key, column and value.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<QString>("mend");
        QTest::addColumn<QString>("refusal");
        // Record 1100 of 1200 lies deep in the first table. SQLite stores the word in the number
        // column as text, so it is the copy that has to notice it.
        QTest::newRow("a price that is no number, past the first statements")
            << QStringLiteral("ZarvoBase.DB") << QStringLiteral("UPDATE ZarvoBase SET Price = 'дорого' WHERE ID = 1100")
            << QStringLiteral("UPDATE ZarvoBase SET Price = 5 WHERE ID = 1100")
            << QStringLiteral("Таблица ZarvoBase, запись с ключом ID = 1100, столбец Price: «дорого» — не число.");
        // With a comma 1,5 is text and not a number, and it is refused instead of being read as
        // 1.5. Invoice2 is copied last, so the stock and the headers come before the failure.
        QTest::newRow("a quantity of an invoice line, the last table")
            << QStringLiteral("Invoice2.DB") << QStringLiteral("UPDATE Invoice2 SET Kol = '1,5' WHERE ID = 2")
            << QStringLiteral("UPDATE Invoice2 SET Kol = 1.5 WHERE ID = 2")
            << QStringLiteral("Таблица Invoice2, запись с ключом ID = 2, столбец Kol: «1,5» — не число.");
        // 1.5 is a number, so this case passes a check for numbers and fails only because Sootv
        // must be whole.
        QTest::newRow("an invoice number that is not whole")
            << QStringLiteral("Invoice2.DB") << QStringLiteral("UPDATE Invoice2 SET Sootv = 1.5 WHERE ID = 1")
            << QStringLiteral("UPDATE Invoice2 SET Sootv = 1 WHERE ID = 1")
            << QStringLiteral("Таблица Invoice2, запись с ключом ID = 1, столбец Sootv: «1.5» — не целое число.");
        // This text has 16 characters where the column takes 10; the mended date has exactly 10.
        QTest::newRow("a text longer than the column")
            << QStringLiteral("ZarvoBase.DB") << QStringLiteral("UPDATE ZarvoBase SET Data = '2004-01-26 10:00' WHERE ID = 7")
            << QStringLiteral("UPDATE ZarvoBase SET Data = '2004-01-26' WHERE ID = 7")
            << QStringLiteral(
                   "Таблица ZarvoBase, запись с ключом ID = 7, столбец Data: текст «2004-01-26 10:00» длиннее 10 знаков.");
    }
    void failureMidwayLeavesNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, spoil);
        QFETCH(QString, mend);
        QFETCH(QString, refusal);
        TestProgramFolder folder;
        // The recursive query counts from 1 to 1200. In a fresh table the keys follow the count,
        // so the statements of the data rows can name records 7 and 1100 directly.
        folder.exec(QStringLiteral("ZarvoBase.DB"),
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                   "INSERT INTO ZarvoBase (Name, Grup, Kol, Price, Data) "
                                   "SELECT 'Товар', 'Номер ' || i, i, 1.5, '2004-01-26' FROM n"));
        const int header =
            folder.addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 3);
        // The two lines get the keys 1 and 2, which the Invoice2 cases name, and their header has
        // key 1, the value the Sootv case is mended to.
        folder.addLine(header, QStringLiteral("Товар"), QStringLiteral("Номер 1"), 1, 1.5);
        folder.addLine(header, QStringLiteral("Товар"), QStringLiteral("Номер 2"), 1, 1.5);
        // Must come after the filling: an UPDATE that finds no row is no error, and the command
        // would then succeed on an unspoiled folder.
        folder.exec(file, spoil);

        const QString database = server().createDatabase();
        const QString data = folder.path() + QStringLiteral("/Data");
        const Run spoiled = runSetup(server().connectionString(database), data);
        QVERIFY2(spoiled.exitCode == 1, qPrintable(described(spoiled)));
        QVERIFY2(spoiled.err.startsWith(QStringLiteral("Ошибка: ") + refusal), qPrintable(spoiled.err));
        QCOMPARE(tablesOn(server(), database), QStringList());
        // Nor is a key taken from the server's counters: there are none.
        QCOMPARE(server().scalar(database, QStringLiteral("SELECT COUNT(*) FROM information_schema.sequences")).toInt(), 0);

        folder.exec(file, mend);
        // Uses the same database again, which works only if the failed run left no table behind,
        // since any of them would bring the refusal for existing tables.
        const Run mended = runSetup(server().connectionString(database), data);
        QVERIFY2(mended.exitCode == 0, qPrintable(described(mended)));
        // The line break is part of the expected text, so that a longer number beginning with 1200
        // does not match.
        QVERIFY2(mended.out.contains(QStringLiteral("[1/3] ZarvoBase: записей 1200\n")), qPrintable(mended.out));
        QCOMPARE(server().scalar(database, QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1200);
    }

    // A folder that lacks a table file, or holds a file that is no table, is refused before the
    // server is touched.
    void folderWithoutItsTablesIsRefused()
    {
        TestProgramFolder folder;
        const QString data = folder.path() + QStringLiteral("/Data");
        const QString database = server().createDatabase();
        // Checked, because if the file stayed in place the command would find a complete folder
        // and succeed.
        QVERIFY(QFile::remove(data + QStringLiteral("/Invoice2.DB")));
        Run run = runSetup(server().connectionString(database), data);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Ошибка: Не найден файл таблицы «%1/Invoice2.DB».").arg(data)),
                 qPrintable(run.err));

        // Temp.db is a database file without a table Invoice2. QFile::copy() does not overwrite,
        // so it depends on the removal above.
        QVERIFY(QFile::copy(data + QStringLiteral("/Temp.db"), data + QStringLiteral("/Invoice2.DB")));
        run = runSetup(server().connectionString(database), data);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Ошибка: Файл «%1/Invoice2.DB» не содержит таблицы Invoice2.").arg(data)),
                 qPrintable(run.err));
        QCOMPARE(tablesOn(server(), database), QStringList());

        // A folder that does not exist counts as a wrong call: status 2 and a message without the
        // "Ошибка: " prefix, unlike the two refusals above.
        run = runSetup(server().connectionString(database), folder.path() + QStringLiteral("/Nowhere"));
        QCOMPARE(run.exitCode, 2);
        QCOMPARE(run.err, QStringLiteral("Папка «%1/Nowhere» не найдена.\n").arg(folder.path()));
    }

    // A password never stands in the string, and is never repeated.
    void connectionStringWithPasswordIsRefused()
    {
        const QString database = server().createDatabase();
        const QString secret = QStringLiteral("Тайна-42");
        // Both forms of a connection string can carry a password: key=value pairs with password=
        // added, and an address with the password between the user's name and the @ sign.
        for (const QString &connection :
             {server().connectionString(database) + QStringLiteral(" password=") + secret,
              QStringLiteral("postgresql://zarvo:%1@127.0.0.1:%2/%3").arg(secret).arg(server().port()).arg(database)}) {
            const Run run = runSetup(connection);
            QCOMPARE(run.exitCode, 1);
            QVERIFY2(run.err.contains(QStringLiteral("содержит пароль")), qPrintable(run.err));
            // Both streams are searched, as either could repeat the connection string.
            QVERIFY(!run.err.contains(secret) && !run.out.contains(secret));
        }
        QCOMPARE(tablesOn(server(), database), QStringList());
    }

    // The real program as administrators run it, and its exit statuses.
    void commandLineExitStatuses()
    {
        const QString database = server().createDatabase();
        TestProgramFolder folder;
        folder.addStock(QStringLiteral("Крепёж"), QStringLiteral("Гвоздь"), 2, 3);
        const QString data = folder.path() + QStringLiteral("/Data");
        const QString connection = server().connectionString(database);
        const QString secret = QStringLiteral("s3cr3t-word");
        // The last two fields are pieces of text to look for in each stream. An empty one asks
        // nothing of its stream.
        struct Case {
            QStringList arguments;
            int exitCode;
            QString inOut;
            QString inErr;
        };
        const QString usage = QStringLiteral("Вызов: zarvo --server-setup");
        // The order matters, as all cases share one database. The wrong calls (status 2) and the
        // refused connections (status 1) leave it empty, then the copy succeeds, and the last case
        // repeats that same call and fails on the tables just made. An unknown option is refused
        // before the connection string as well as after it.
        const Case cases[] = {
            {{}, 2, {}, usage},
            {{connection, data, QStringLiteral("extra")}, 2, {}, usage},
            {{QStringLiteral("--force"), connection}, 2, {}, usage},
            {{connection, QStringLiteral("--dry-run")}, 2, {}, usage},
            {{connection + QStringLiteral(" password=") + secret}, 1, {}, QStringLiteral("содержит пароль")},
            {{QStringLiteral("host=127.0.0.1 port=1 dbname=none user=zarvo sslmode=disable")},
             1,
             {},
             QStringLiteral("Не удалось подключиться к серверу базы данных «127.0.0.1:1»")},
            {{connection, data}, 0, QStringLiteral("перенесено записей 1 из папки"), {}},
            {{connection, data},
             1,
             {},
             QStringLiteral("уже есть таблицы ZarvoBase, Invoice1, Invoice2, ZarvoPostings, ZarvoStockChanged.")},
        };
        for (const Case &c : cases) {
            QProcess zarvo;
            // The arguments go as a list, so a connection string with spaces arrives as one
            // argument without quoting.
            zarvo.start(QStringLiteral(ZARVO_EXECUTABLE), QStringList{QStringLiteral("--server-setup")} + c.arguments);
            // Also fails when the program could not be started at all; otherwise it waits up to
            // two minutes.
            QVERIFY(zarvo.waitForFinished(120'000));
            // The messages are Russian, so the program has to write UTF-8 for the comparisons
            // below to match.
            const QString out = QString::fromUtf8(zarvo.readAllStandardOutput());
            const QString err = QString::fromUtf8(zarvo.readAllStandardError());
            const QString said =
                c.arguments.join(QLatin1Char(' ')) + QStringLiteral("\n--- out:\n") + out + QStringLiteral("--- err:\n") + err;
            // Checked first, because the exit code means nothing after a crash.
            QCOMPARE(zarvo.exitStatus(), QProcess::NormalExit);
            QVERIFY2(zarvo.exitCode() == c.exitCode, qPrintable(said));
            QVERIFY2(out.contains(c.inOut) && err.contains(c.inErr), qPrintable(said));
            QVERIFY(!out.contains(secret) && !err.contains(secret));
        }
        // The one copied record, 2 × 3 = 6, still stands after the refused second copy.
        QCOMPARE(server().scalar(database, QStringLiteral("SELECT Kol * Price FROM ZarvoBase")).toDouble(), 6.0);
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(ServerSetupTest)

#include "tst_serversetup.moc"
