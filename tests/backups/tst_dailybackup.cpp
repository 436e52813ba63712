/*
 * Tests the daily copy of the stock table, and the purge of old copies, on real SQLite files in a
 * program folder built anew for each test. The copy tests fill the table, set its file time last,
 * call make(), then look into the backup folder and query the copy. The file time and the fixed
 * clock together decide whether a copy is due and what it is called, so a write to the table after
 * its time is set would upset the expected name. A second connection, links, a size limit and a
 * read-only folder supply the trouble a copy can meet.
 */
#include "FileSizeLimit.h"
#include "FixedClock.h"
#include "ReadOnlyFile.h"
#include "TestProgramFolder.h"
#include "backups/BackupNames.h"
#include "backups/BackupPurge.h"
#include "backups/DailyBackup.h"
#include "storage/Failure.h"
#include "storage/TableFileCopy.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Another workstation in the middle of a change: it has written a record but not committed it.
class UncommittedChange {
public:
    // Starts a write transaction on a connection of its own and leaves one inserted row pending.
    // The local handle may go at the end of the constructor, because the connection stays
    // registered under m_name. A failed open or statement throws nothing and shows only in
    // started().
    explicit UncommittedChange(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // With no busy timeout a refused lock fails at once, so commit() answers without waiting
        // for a lock that the test itself still holds.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        db.open();
        m_query = std::make_unique<QSqlQuery>(db);
        // BEGIN IMMEDIATE takes SQLite's write lock before the insert. Readers are still let in
        // until the commit, so a copy can be made beside the open change.
        m_started = m_query->exec(QStringLiteral("BEGIN IMMEDIATE"))
                    && m_query->exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Kol, Price) VALUES ('Новый', 1, 1)"));
    }
    // The order matters: the rollback needs the query, the query must be gone before its
    // connection is removed, and the false keeps database() from opening the connection again.
    // After a successful commit there is no transaction left to roll back, and that error is
    // ignored.
    ~UncommittedChange()
    {
        m_query->exec(QStringLiteral("ROLLBACK"));
        m_query.reset();
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Two owners of one connection name would each roll back and remove the same connection.
    UncommittedChange(const UncommittedChange &) = delete;
    UncommittedChange &operator=(const UncommittedChange &) = delete;

    bool started() const { return m_started; }
    // False when the lock is refused; the transaction then stays open until the destructor rolls
    // it back.
    bool commit() { return m_query->exec(QStringLiteral("COMMIT")); }

private:
    QString m_name;
    std::unique_ptr<QSqlQuery> m_query;
    bool m_started = false;
};

// Every file under a path, with its bytes, by its path: one file, a whole folder, or nothing.
QMap<QString, QByteArray> contents(const QString &path)
{
    // A path that does not exist gives an empty map, so comparing two maps also notices a file
    // that has appeared. Empty subfolders leave no trace here.
    QMap<QString, QByteArray> found;
    QStringList files;
    if (QFileInfo(path).isDir()) {
        QDirIterator entries(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (entries.hasNext())
            files << entries.next();
    } else if (QFileInfo::exists(path)) {
        files << path;
    }
    for (const QString &name : files) {
        QFile file(name);
        // An unreadable file is kept under a marker text, so that it is not mistaken for an empty
        // or a missing one.
        found.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return found;
}

} // namespace

class DailyBackupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // A test may move the moment; init() sets it back before the next one.
    FixedClock clock;

    QString stockTable() const { return folder->places().defaultStockTablePath(); }
    QString recoil() const { return folder->places().backupFolder(); }
    // Hidden entries and folders are listed too, so a temporary file left beside the copy would
    // break the comparisons with an exact list.
    QStringList backups() const { return QDir(recoil()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    // Must follow the last write to the table, since a later write would replace the time. The
    // file has to be open for setFileTime(), and ReadWrite opens it without truncating.
    void setStockChanged(const QDateTime &moment) const
    {
        QFile table(stockTable());
        QVERIFY(table.open(QIODevice::ReadWrite));
        QVERIFY(table.setFileTime(moment, QFileDevice::FileModificationTime));
    }
    // Each call builds a new DailyBackup from the paths and the clock as they stand, so two calls
    // act like two starts of the program. An empty result means that no copy was made.
    QString make() const { return DailyBackup(stockTable(), recoil(), clock, 1s).make(); }
    // The recursive query counts from 1 to the bound number: addStock(3) adds the groups "Сапоги
    // 1" to "Сапоги 3" with Kol 1, 2 and 3. Its first row comes before the limit is tested, so a
    // count of 0 would still add one.
    void addStock(int count) const
    {
        folder->exec(
            QStringLiteral("ZarvoBase.DB"),
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO ZarvoBase (Name, Grup, Kol, Price) SELECT 'Обувь', 'Сапоги ' || i, i, 10 FROM n"),
            {count});
    }
    // The path climbs to a neighbouring folder named Recoil, so it finds the copy only while
    // recoil() has that name and place.
    QVariant inCopy(const QString &name, const QString &statement) const
    {
        return folder->scalar(QStringLiteral("../Recoil/") + name, statement);
    }

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        // Today is 10.03.2004 at nine in the morning; the file times in the tests are chosen
        // against this day.
        clock.moment = QDateTime(QDate(2004, 3, 10), QTime(9, 0));
    }
    void cleanup() { folder.reset(); }

    void namesAreTheShortDateAndDB()
    {
        QCOMPARE(BackupNames::forDay(QDate(2004, 1, 26)), QStringLiteral("26.01.2004.DB"));
        QCOMPARE(BackupNames::dayOf(QStringLiteral("05.03.2004.DB")), QDate(2004, 3, 5));
        QCOMPARE(BackupNames::dayOf(QStringLiteral("05.03.2004")), QDate(2004, 3, 5));
        // Day and month need two digits each, the date must exist, and the order is day, month,
        // year. The name itself is the failure message, which tells which one was accepted.
        for (const char *name : {"5.3.2004.DB", "31.02.2004.DB", "readme.DB", ".DB", "2004-03-05.DB"})
            QVERIFY2(!BackupNames::dayOf(QString::fromLatin1(name)), name);
    }

    void noCopyOnTheDayOfTheLastChange()
    {
        // Five past midnight on the clock's own day is still today, so the day is not over and no
        // copy is due.
        setStockChanged(QDateTime(QDate(2004, 3, 10), QTime(0, 5)));
        QCOMPARE(make(), QString());
        QVERIFY(backups().isEmpty());
    }

    void oneCopyNamedForTheDayOfTheLastChange()
    {
        addStock(3);
        // One minute before midnight on the 8th: the copy takes the day of the change, neither the
        // day of the start, the 10th, nor the day before it.
        const QDateTime changed(QDate(2004, 3, 8), QTime(23, 59));
        setStockChanged(changed);
        QCOMPARE(make(), QStringLiteral("08.03.2004.DB"));
        QCOMPARE(backups(), QStringList{QStringLiteral("08.03.2004.DB")});
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 3);
        // Copying reads the table and never writes it: its day stays the day of its last change.
        QCOMPARE(QFileInfo(stockTable()).lastModified(), changed);

        // A later start without a change in between writes the same copy again, whole.
        QFile stale(recoil() + QStringLiteral("/08.03.2004.DB"));
        // The earlier copy is overwritten with text that is no database, so the checks below pass
        // only if make() really writes the file again.
        QVERIFY(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
        stale.write("not a copy");
        stale.close();
        // The clock now shows 12.03.2004 while the table still dates from the 8th, so the name
        // must not move with the clock.
        clock.moment = clock.moment.addDays(2);
        QCOMPARE(make(), QStringLiteral("08.03.2004.DB"));
        QCOMPARE(backups(), QStringList{QStringLiteral("08.03.2004.DB")});
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 3);
        QCOMPARE(inCopy(QStringLiteral("08.03.2004.DB"), QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }

    void theCopyHoldsOnlyWhatWasCommitted()
    {
        addStock(2);
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
        {
            // The pending row would be the third. It is not committed, so the file keeps the time
            // set above, and the copy is named for the 9th and holds two rows.
            const UncommittedChange change(stockTable());
            QVERIFY(change.started());
            QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        }
        QCOMPARE(inCopy(QStringLiteral("09.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 2);
    }

    void aTableInWriteAheadLogModeIsCopiedWithItsLog()
    {
        // A table file not kept by the program, whose newest rows stand in its log.
        const QString name = QStringLiteral("log");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(stockTable());
            QVERIFY(db.open());
            QSqlQuery query(db);
            // From here on new rows go to a log file beside the table, and a copy of the table
            // file's bytes alone would lack them.
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Kol, Price) VALUES ('Новый', 1, 1)")));
            // Set after the insert, for the switch of the journal mode has itself written to the
            // table file.
            setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
            // Copied while the connection is open: closing the last connection would move the log
            // into the table file, and the test would no longer show that the log is read.
            QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
            query.finish();
            db.close();
        }
        // The query and the handle must have gone out of scope by now, as Qt warns about a
        // connection removed while in use.
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(backups(), QStringList{QStringLiteral("09.03.2004.DB")});
        // The copy is back in the ordinary journal mode and can be opened without a log beside it;
        // the list above shows that none was left there.
        QCOMPARE(inCopy(QStringLiteral("09.03.2004.DB"), QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("delete"));
        // This one row stood in the log when the copy was made.
        QCOMPARE(inCopy(QStringLiteral("09.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
    }

    void aLinkNamedLikeTheCopyIsReplacedNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("pointsTo");
        QTest::newRow("to a table") << "table";
        QTest::newRow("to a file outside the program folder") << "file";
        QTest::newRow("to a folder") << "folder";
        QTest::newRow("to no file yet") << "missing";
    }
    // Puts a link where the copy is to go, runs make(), and compares the bytes of the target
    // before and after. Writing through the link would change the target or, for a missing one,
    // create it.
    void aLinkNamedLikeTheCopyIsReplacedNeverWrittenThrough()
    {
        QFETCH(QString, pointsTo);
        // Gives Invoice1.DB a row, so the case that links to a table has contents to lose.
        folder->addHeader(QStringLiteral("2004-03-01 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 10);
        addStock(3);
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
        const QTemporaryDir outside;
        // The "missing" case matches none of the branches below and keeps this path, at which no
        // file is made.
        QString target = outside.filePath(QStringLiteral("absent.DB"));
        if (pointsTo == QLatin1String("table")) {
            target = folder->dataFile(QStringLiteral("Invoice1.DB"));
        } else if (pointsTo == QLatin1String("file")) {
            target = outside.filePath(QStringLiteral("notes.txt"));
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a table");
        } else if (pointsTo == QLatin1String("folder")) {
            target = outside.filePath(QStringLiteral("folder"));
            QVERIFY(QDir().mkpath(target + QStringLiteral("/inside")));
            QFile file(target + QStringLiteral("/inside/notes.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not a table");
        }
        const QMap<QString, QByteArray> before = contents(target);
        // The whole outside folder is recorded as well, so a file that turned up beside the target
        // would be noticed too.
        const QMap<QString, QByteArray> outsideBefore = contents(outside.path());
        const QString name = recoil() + QStringLiteral("/09.03.2004.DB");
        QVERIFY(QFile::link(target, name));

        QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        // The link made way for the copy, a file of its own; what it pointed to is as it was.
        QCOMPARE(backups(), QStringList{QStringLiteral("09.03.2004.DB")});
        QVERIFY(!QFileInfo(name).isSymLink());
        QVERIFY(QFileInfo(name).isFile());
        QCOMPARE(inCopy(QStringLiteral("09.03.2004.DB"), QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 3);
        QCOMPARE(contents(target), before);
        // For the missing target this shows that nothing was created at the far end of the link.
        QCOMPARE(QFileInfo::exists(target), pointsTo != QLatin1String("missing"));
        QCOMPARE(contents(outside.path()), outsideBefore);
    }

    void aCopyThatCannotBeWrittenLeavesNoTornFile_data()
    {
        QTest::addColumn<bool>("copyBefore");
        QTest::newRow("new copy") << false;
        QTest::newRow("replacing a copy") << true;
    }
    // Lets the copying run out of room halfway. Either no file may remain, or the earlier copy
    // must remain byte for byte.
    void aCopyThatCannotBeWrittenLeavesNoTornFile()
    {
        QFETCH(bool, copyBefore);
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
        if (copyBefore)
            QCOMPARE(make(), QStringLiteral("09.03.2004.DB"));
        // Without an earlier copy this is empty, and it is compared only when there was one.
        const QByteArray before = [&] {
            QFile file(recoil() + QStringLiteral("/09.03.2004.DB"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        addStock(2000);
        // An hour later on the same day, so the new copy has the same name as the earlier one and
        // would have to replace it.
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(13, 0)));
        const qint64 tableSize = QFileInfo(stockTable()).size();
        // Half of this size, the limit below, is then over 32 KiB, so there is room to begin the
        // copy but not to finish it.
        QVERIFY(tableSize > 64 * 1024);
        QString message;
        {
            const FileSizeLimit diskFull(rlim_t(tableSize / 2));
            try {
                // If no failure comes, the message stays empty and the first check after the block
                // fails.
                make();
            } catch (const Failure &failure) {
                message = failure.message();
            }
        }
        QVERIFY2(message.contains(QStringLiteral("Не удалось записать резервную копию")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("09.03.2004.DB")), qPrintable(message));
        // A partial or temporary file would appear in this list as an extra name.
        QCOMPARE(backups(), copyBefore ? QStringList{QStringLiteral("09.03.2004.DB")} : QStringList());
        if (copyBefore) {
            QFile file(recoil() + QStringLiteral("/09.03.2004.DB"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
    }

    void aReadOnlyBackupFolderIsReported()
    {
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
        // The folder is locked only after the table's time is set; it can still be listed, which
        // the last check needs.
        const ReadOnlyFile readOnly(recoil());
        if (!readOnly.isReadOnly())
            QSKIP("this file system cannot make a folder read-only");
        QVERIFY_THROWS_EXCEPTION(Failure, make());
        QVERIFY(backups().isEmpty());
    }

    void aMissingStockTableIsNamed()
    {
        QVERIFY(QFile::remove(stockTable()));
        try {
            make();
            // Reached only if make() returns; the message must carry the full path of the table,
            // not just say that something is missing.
            QFAIL("no failure");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(stockTable()), qPrintable(failure.message()));
        }
        QVERIFY(backups().isEmpty());
    }

    // Holds a TableFileCopy open and tries to commit from a second connection. SQLite lets a
    // writer begin and insert beside a reader, but the commit needs the file to itself.
    void theTableIsReadLockedWhileCopied()
    {
        setStockChanged(QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
        const TableFileCopy copy(stockTable(), 1s);
        // Declared after the copy and so destroyed before it: the rollback runs while the read
        // lock still stands.
        UncommittedChange change(stockTable());
        QVERIFY(change.started());
        // The change cannot be committed until the copy has gone.
        QVERIFY(!change.commit());
        QCOMPARE(copy.sourceModified(), QDateTime(QDate(2004, 3, 9), QTime(12, 0)));
    }

    void purgeKeepsTheCopiesOfTheLastAgeDays_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QStringList>("left");
        // With today at 10.03.2004 and an age of 5, the copy of 05.03 is the oldest to stay and
        // 04.03 goes. The small-letter suffix of the first name does not save it, and the copy of
        // 11.03, a day ahead of the clock, stays.
        const QStringList copies = {"03.03.2004.db", "04.03.2004.DB", "05.03.2004.DB", "10.03.2004.DB", "11.03.2004.DB"};
        // These stay at each age: a folder, two names without a date, and an old date with another
        // suffix.
        const QStringList strays = {"01.01.2000.DB", "readme.DB", "xx.03.2004.DB", "01.01.2000.txt"};
        QTest::newRow("age 5") << 5 << QStringList{"05.03.2004.DB", "10.03.2004.DB", "11.03.2004.DB"} + strays;
        QTest::newRow("age 1") << 1 << QStringList{"10.03.2004.DB", "11.03.2004.DB"} + strays;
        // 360 days back from today is 16.03.2003, before the oldest of the copies, so none of them
        // goes.
        QTest::newRow("age 360") << 360 << copies + strays;
    }
    void purgeKeepsTheCopiesOfTheLastAgeDays()
    {
        QFETCH(int, age);
        QFETCH(QStringList, left);
        for (const char *name : {"03.03.2004.db", "04.03.2004.DB", "05.03.2004.DB", "10.03.2004.DB", "11.03.2004.DB", "readme.DB",
                                 "xx.03.2004.DB", "01.01.2000.txt"}) {
            QFile file(recoil() + QLatin1Char('/') + QString::fromLatin1(name));
            // The files stay empty, since the expected result depends on names and on being a
            // file, not on contents.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // A folder named like an old copy is no file to delete.
        QVERIFY(QDir(recoil()).mkdir(QStringLiteral("01.01.2000.DB")));
        BackupPurge(recoil(), clock).run(age);
        QStringList expected = left;
        // Both lists are sorted alike, so the comparison does not hang on the order in which the
        // folder is listed.
        expected.sort(Qt::CaseInsensitive);
        QStringList found = backups();
        found.sort(Qt::CaseInsensitive);
        QCOMPARE(found, expected);
    }

    void entriesAreListedInNameOrder()
    {
        for (const char *name : {"28.02.2004.DB", "01.03.2004.DB", "notes.txt", "15.02.2004.DB"}) {
            QFile file(recoil() + QLatin1Char('/') + QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The order is that of the text, not of the dates: 01.03 comes before 15.02. The text file
        // is left out, and a folder that does not exist gives an empty list rather than a failure.
        QCOMPARE(BackupNames::entries(recoil()), (QStringList{"01.03.2004.DB", "15.02.2004.DB", "28.02.2004.DB"}));
        QVERIFY(BackupNames::entries(recoil() + QStringLiteral("/absent")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(DailyBackupTest)
#include "tst_dailybackup.moc"
