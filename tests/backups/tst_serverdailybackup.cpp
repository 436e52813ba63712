/*
 * Runs the daily backup against a live server and checks the file it leaves in the backup folder.
 * A test fills the stock table, sets the day of the last change where it needs a past one, calls
 * make() and then looks at the returned name, the folder listing and the copy's contents. An empty
 * name means that no copy was due. One server process is shared by the whole run, while the tables
 * and the connection are built anew for each test, so the order of the tests does not matter.
 */
#include "EngineTables.h"
#include "FileSizeLimit.h"
#include "backups/BackupLists.h"
#include "backups/ServerDailyBackup.h"
#include "stock/CurrentRecordRules.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The order matters to rowsOf, which reads ten columns by position and takes 7 and 8, Kol and
// Price, as numbers.
const QString stockColumns = QStringLiteral("ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data");

// Every row a statement reads, each value as text: no value as <null>, numbers to the last digit.
QStringList rowsOf(const Database &database, const QString &statement)
{
    QStringList rows;
    Statement select(database, statement);
    // run() already stands on the first row, so the body reads before next() is called; a
    // statement without rows gives an empty list.
    for (bool row = select.run(); row; row = select.next()) {
        QStringList values;
        for (int column = 0; column < 10; ++column) {
            const QVariant value = select.value(column);
            // Null is tested first, because an absent number would otherwise read as 0 and an
            // absent text as an empty one, hiding a difference between server and copy.
            if (value.isNull())
                values << QStringLiteral("<null>");
            else if (column == 7 || column == 8)
                values << QString::number(value.toDouble(), 'g', 17);
            else
                values << value.toString();
        }
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The daily backup in the server mode: the stock table of a real server written into a table file
// of the backup folder, named for the server's day of the table's last change.
class ServerDailyBackupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    // Members are destroyed in reverse order, so the connection goes before the tables and the
    // tables before the server they live on.
    std::unique_ptr<EngineTables> tables;
    std::unique_ptr<Database> database;

    QString recoil() const { return tables->places().backupFolder(); }
    QStringList backups() const { return QDir(recoil()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    // Each call builds a new ServerDailyBackup, so a second call in a test stands for a later
    // start of the program.
    QString make() const { return ServerDailyBackup(*database, recoil()).make(); }
    void setStockChanged(const QString &day) const
    {
        // There is no WHERE, so the statement sets the day in whatever row the table holds. The
        // day is passed as year-month-day text and cast by the server.
        tables->exec(QStringLiteral("UPDATE ZarvoStockChanged SET Changed = CAST(? AS DATE)"), {day});
    }
    QVariant inCopy(const QString &name, const QString &statement) const
    {
        // The path is relative to the folder of the tables, so it reaches the copy only while
        // recoil() is the sibling folder Recoil.
        return tables->folder().scalar(QStringLiteral("../Recoil/") + name, statement);
    }
    void addStock(int count) const
    {
        // Row i gets the group 'Сапоги i' and the quantity i, so a count of 3 gives quantities 1,
        // 2 and 3. This insert leaves the day of the last change alone, so it may come before or
        // after setStockChanged.
        tables->exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price, Data) "
                                    "SELECT 'Обувь', 'Сапоги ' || i, i, 10, '2004-03-01' FROM generate_series(1, ?) AS i"),
                     {count});
    }

private slots:
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    void init()
    {
        tables = std::make_unique<EngineTables>(Engine::Server, server.get());
        database = std::make_unique<Database>();
        tables->connect(*database);
    }
    void cleanup()
    {
        // The connection is closed first, while the tables it uses still exist.
        database.reset();
        tables.reset();
    }

    void noCopyOnTheServersDayOfTheLastChange()
    {
        // The tables are new: their day of the last change is the server's today.
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10);
        QCOMPARE(make(), QString());
        QVERIFY(backups().isEmpty());
    }

    void theCopyIsNamedForTheDayOfTheLastChangeAndHoldsEveryRowWithItsKey()
    {
        // This row has text in every text column, with Cyrillic letters and quotation marks, and a
        // price that binary fractions cannot hold exactly.
        const int first = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 1234.5678,
                                           QStringLiteral("2004-03-01"), QStringLiteral("Зимняя"), QStringLiteral("А-1"),
                                           QStringLiteral("Фабрика «Заря»"), QStringLiteral("Россия"));
        // Deleted again below, this row leaves a gap in the keys; a copy that numbered its rows
        // afresh would not match.
        const int gone = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Удалённые"), 0, 1);
        tables->addStock(QStringLiteral("Одежда"), QStringLiteral("Пальто"), 0.1, 1e-4, QString());
        tables->exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup) VALUES (NULL, 'Без всего')"));
        // A key given by hand, far from the others; the copy keeps the keys as they are.
        tables->exec(QStringLiteral("INSERT INTO ZarvoBase (ID, Name, Grup, Kol, Price, Data) "
                                    "VALUES (100000, 'Игрушки', 'Мяч', 3, 5, '2003-12-31')"));
        tables->exec(QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {gone});
        setStockChanged(QStringLiteral("2004-03-08"));

        QCOMPARE(make(), QStringLiteral("08.03.2004.DB"));
        QCOMPARE(backups(), QStringList{QStringLiteral("08.03.2004.DB")});
        const QStringList onServer = rowsOf(*database, QStringLiteral("SELECT %1 FROM ZarvoBase ORDER BY ID").arg(stockColumns));
        // Five rows went in and one was deleted. The count also keeps the later comparison from
        // passing on two empty lists.
        QCOMPARE(onServer.size(), 4);

        // The copy is a table file of the folder's layout, which the backup browser opens as it is.
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
        // SQLite keeps write-ahead logging as a property of the file; "delete" shows that the copy
        // does not use it and needs no log file beside it.
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("delete"));
        // Indexes that SQLite makes by itself are named sqlite_autoindex_ and so are not counted.
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"),
                        QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND tbl_name='ZarvoBase' "
                                       "AND name LIKE 'ZarvoBase_%'"))
                     .toInt(),
                 5);
        // SQLite stores a type with each value, so the whole quantity 2 must have arrived as a
        // real, not as an integer.
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"),
                        QStringLiteral("SELECT typeof(ID) || typeof(Name) || typeof(Kol) || typeof(Price) || typeof(Data) "
                                       "FROM ZarvoBase WHERE ID=%1")
                            .arg(first))
                     .toString(),
                 QStringLiteral("integertextrealrealtext"));
        Database copy(QStringLiteral("copy"));
        copy.connectToStockCopy(QDir(recoil()).filePath(QStringLiteral("08.03.2004.DB")));
        QCOMPARE(rowsOf(copy, QStringLiteral("SELECT %1 FROM ZarvoBase ORDER BY ID").arg(stockColumns)), onServer);
        BackupLists lists(copy);
        lists.view.setStatement(QStringLiteral("select * from ZarvoBase"));
        lists.view.open();
        QCOMPARE(lists.view.rowCount(), 4);
        QCOMPARE(lists.view.valueAt(0, QStringLiteral("ID")).toInt(), first);
        QCOMPARE(lists.view.valueAt(0, QStringLiteral("Firma")).toString(), QStringLiteral("Фабрика «Заря»"));
        // Summa is not among the stock columns; the view has to supply it as quantity times price,
        // here 2 * 1234.5678 = 2469.1356.
        QCOMPARE(lists.view.valueAt(0, QStringLiteral("Summa")).toDouble(), 2 * 1234.5678);
        QCOMPARE(lists.view.valueAt(3, QStringLiteral("ID")).toInt(), 100000);
        lists.view.close();
    }

    void anEmptyStockTableMakesAnEmptyCopy()
    {
        setStockChanged(QStringLiteral("2004-03-08"));
        QCOMPARE(make(), QStringLiteral("08.03.2004.DB"));
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 0);
        Database copy(QStringLiteral("copy"));
        // Opening is the check here: a Failure thrown for a copy without rows would fail the test.
        copy.connectToStockCopy(QDir(recoil()).filePath(QStringLiteral("08.03.2004.DB")));
    }

    void whateverHasTheNameIsReplacedAndNothingIsWrittenThrough_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("an earlier copy of that day") << "copy";
        QTest::newRow("a link to a file outside") << "link";
        QTest::newRow("the file of an interrupted copy") << "part";
    }
    void whateverHasTheNameIsReplacedAndNothingIsWrittenThrough()
    {
        QFETCH(QString, inTheWay);
        addStock(3);
        setStockChanged(QStringLiteral("2004-03-09"));
        const QString name = QDir(recoil()).filePath(QStringLiteral("09.03.2004.DB"));
        const QTemporaryDir outside;
        const QString target = outside.filePath(QStringLiteral("notes.txt"));
        {
            // The obstacle is the dated file itself, the same name with ".part" added, or, for a
            // link, the outside file it will point to. The block closes the file, so its bytes are
            // written before make() runs.
            QFile file(inTheWay == QLatin1String("link") ? target : name + (inTheWay == QLatin1String("part") ? ".part" : ""));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a copy");
        }
        if (inTheWay == QLatin1String("link"))
            QVERIFY(QFile::link(target, name));
        // A later start without a change in between writes the same copy again under the same name.
        QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        // The listing includes hidden entries, so a leftover ".part" file would show up here.
        QCOMPARE(backups(), QStringList{QStringLiteral("09.03.2004.DB")});
        QVERIFY(!QFileInfo(name).isSymLink());
        QCOMPARE(inCopy(QStringLiteral("09.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 3);
        if (inTheWay == QLatin1String("link")) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("not a copy"));
        }
    }

    void aCopyThatCannotBeWrittenLeavesWhatTheFolderHeld_data()
    {
        QTest::addColumn<bool>("copyBefore");
        QTest::newRow("new copy") << false;
        QTest::newRow("replacing a copy") << true;
    }
    void aCopyThatCannotBeWrittenLeavesWhatTheFolderHeld()
    {
        QFETCH(bool, copyBefore);
        setStockChanged(QStringLiteral("2004-03-09"));
        if (copyBefore)
            QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        const QString name = QDir(recoil()).filePath(QStringLiteral("09.03.2004.DB"));
        // A missing file gives empty bytes, as it does in the last check of the test; the folder
        // listing tells a missing file from an empty one.
        const QByteArray before = [&] {
            QFile file(name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // The two texts of a row take at least 23 bytes in UTF-8, so 5000 rows need over 115000
        // bytes, well past the limit of 65536 set below.
        addStock(5000);
        QString message;
        {
            const FileSizeLimit diskFull(64 * 1024);
            try {
                make();
            } catch (const Failure &failure) {
                message = failure.message();
            }
        }
        // If make() throws nothing, the message stays empty and this check fails.
        QVERIFY2(message.startsWith(QStringLiteral("Не удалось записать резервную копию «%1»: на диске нет места").arg(name)),
                 qPrintable(message));
        QCOMPARE(backups(), copyBefore ? QStringList{QStringLiteral("09.03.2004.DB")} : QStringList());
        QFile file(name);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), before);
    }

    void aServerOutOfReachMakesNoCopy()
    {
        addStock(3);
        setStockChanged(QStringLiteral("2004-03-09"));
        server->stop();
        // Starting from Plain makes the test fail when no Failure is thrown.
        Failure::Kind kind = Failure::Kind::Plain;
        QString message;
        try {
            make();
        } catch (const Failure &failure) {
            kind = failure.kind();
            message = failure.message();
        }
        // The server is started before anything is checked, because a failed QVERIFY2 returns at
        // once and would leave the later tests without a server.
        server->start();
        QVERIFY2(kind == Failure::Kind::ConnectionLost, qPrintable(message));
        QVERIFY(backups().isEmpty());
        // The next start reaches the server again.
        database = std::make_unique<Database>();
        tables->connect(*database);
        try {
            // The rows and the day set before the stop must have outlasted it, since the copy
            // still bears the name for the 9th.
            QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        } catch (const Failure &failure) {
            QFAIL(qPrintable(failure.message()));
        }
    }

    // A write-back stamps the server's today as the day of the last change: no copy is due then.
    void aWriteBackMovesTheDayOfTheLastChangeToToday()
    {
        const int id = tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10);
        setStockChanged(QStringLiteral("2004-03-08"));
        CurrentRecordRules::WriteBack values;
        values.goods.name = QStringLiteral("Валенки");
        values.price = 12;
        // The table holds one row, so id + 1 matches none: 0 rows are written, and the day must
        // stay at 2004-03-08.
        QCOMPARE(CurrentRecordRules::writeBack(*database, QVariant(id + 1), values), 0);
        QVERIFY(!tables->scalar(QStringLiteral("SELECT Changed = CURRENT_DATE FROM ZarvoStockChanged")).toBool());
        QCOMPARE(CurrentRecordRules::writeBack(*database, id, values), 1);
        QVERIFY(tables->scalar(QStringLiteral("SELECT Changed = CURRENT_DATE FROM ZarvoStockChanged")).toBool());
        // goods.name lands in the column Grup, and the quantity, not set in the values, stays 2.
        QCOMPARE(tables->scalar(QStringLiteral("SELECT Grup || '|' || Kol || '|' || Price FROM ZarvoBase")).toString(),
                 QStringLiteral("Валенки|2|12"));
        QCOMPARE(make(), QString());
        QVERIFY(backups().isEmpty());
    }
};

// Supplies main() with an application object that needs no display. The include after it brings in
// the meta-object code, which a Q_OBJECT class defined in a source file requires.
QTEST_GUILESS_MAIN(ServerDailyBackupTest)
#include "tst_serverdailybackup.moc"
