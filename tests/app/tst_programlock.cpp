#include "FileSizeLimit.h"
#include "TestProgramFolder.h"
#include "storage/ProgramLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

// One running program per program folder, checked with real copies of the program.
class ProgramLockTest : public QObject {
    Q_OBJECT

    // A copy of the program in the folder, so that the folder is its program folder.
    static QString installProgram(const TestProgramFolder &folder)
    {
        const QString program = folder.path() + QStringLiteral("/zarvo");
        if (!QFile::copy(QStringLiteral(ZARVO_EXECUTABLE), program))
            return {};
        return program;
    }

private slots:
    void secondCopyInOneFolderIsRefused()
    {
        TestProgramFolder folder;
        ProgramLock first(folder.places());
        QVERIFY(first.acquire());
        ProgramLock second(folder.places());
        QVERIFY(!second.acquire());
        QVERIFY2(second.refusal().startsWith(QStringLiteral("Программа уже запущена из папки")), qPrintable(second.refusal()));

        // Another program folder is another workstation.
        TestProgramFolder other;
        ProgramLock elsewhere(other.places());
        QVERIFY(elsewhere.acquire());
    }

    void folderThatTakesNoFileIsRefusedWithTheCause()
    {
        // No file may grow past 0 bytes, as on a full disk: the lock file cannot be written.
        TestProgramFolder folder;
        QString refusal;
        {
            const FileSizeLimit diskFull(0);
            ProgramLock lock(folder.places());
            QVERIFY(!lock.acquire());
            refusal = lock.refusal();
        }
        const QStringList lines = refusal.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Не удалось занять папку программы «%1».").arg(folder.path()));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("Ошибка записи (")) && lines.at(1).endsWith(QLatin1Char('.')),
                 qPrintable(refusal));
        // Nothing is left behind by the attempt.
        QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("Zarvo.lock*")}, QDir::Files | QDir::Hidden), QStringList());

        // The program started so says the same, and ends.
        const QString program = installProgram(folder);
        QVERIFY(!program.isEmpty());
        QProcess started;
        started.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{0, 0};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        started.start(program, {QStringLiteral("--import"), folder.path() + QStringLiteral("/Data")});
        QVERIFY(started.waitForFinished(30000));
        QCOMPARE(started.exitCode(), 1);
        QCOMPARE(QString::fromUtf8(started.readAllStandardError()).trimmed(), refusal);
    }

    void runningProgramHoldsItsFolderAndACrashedOneReleasesIt()
    {
        TestProgramFolder folder;
        const QString program = installProgram(folder);
        QVERIFY(!program.isEmpty());
        QProcess running;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        running.setProcessEnvironment(environment);
        running.start(program, {});
        QVERIFY(running.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder.places().programLockFile()), 20000);

        ProgramLock second(folder.places());
        QVERIFY(!second.acquire());
        QVERIFY2(second.refusal().contains(QStringLiteral("уже запущена")), qPrintable(second.refusal()));

        // The program ends without releasing its lock, as in a crash: the next start takes it over.
        running.kill();
        QVERIFY(running.waitForFinished());
        QVERIFY(QFile::exists(folder.places().programLockFile()));
        ProgramLock afterCrash(folder.places());
        QVERIFY(afterCrash.acquire());
    }
};

QTEST_GUILESS_MAIN(ProgramLockTest)
#include "tst_programlock.moc"
