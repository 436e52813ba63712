#include "TestProgramFolder.h"
#include "storage/Failure.h"
#include "storage/Places.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

namespace {

const QStringList tableFiles{"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB", "Temp.db"};
const QStringList templateFiles{"Отчёт.xls", "Накладная.xls", "Накладные.xls"};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Every file and folder under the folder, hidden ones too, by their paths within it.
QStringList everything(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    found.sort();
    return found;
}

// The installed folder as the package lays it out: the empty tables, the templates and the module.
void addInstalledFiles(const TestProgramFolder &installed)
{
    for (const QString &name : templateFiles)
        write(installed.path() + QLatin1Char('/') + name, "template " + name.toUtf8());
    write(installed.path() + QStringLiteral("/libzarvo_calc.so"), "module");
    write(installed.path() + QStringLiteral("/zarvo"), "program");
}

} // namespace

// Where the program finds its files: beside the executable where it may write there, otherwise in
// the user's data folder, laid out from the installed files.
class PlacesTest : public QObject {
    Q_OBJECT

    QByteArray m_home;
    QByteArray m_dataHome;
    bool m_hadDataHome = false;

private slots:
    void init()
    {
        m_home = qgetenv("HOME");
        m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        m_dataHome = qgetenv("XDG_DATA_HOME");
    }
    void cleanup()
    {
        qputenv("HOME", m_home);
        if (m_hadDataHome)
            qputenv("XDG_DATA_HOME", m_dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    }

    void writableFolderOfTheExecutableIsTheProgramFolder()
    {
        TestProgramFolder folder;
        addInstalledFiles(folder);
        QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        const QStringList before = everything(folder.path());

        const Places places = Places::forExecutableFolder(folder.path());
        QCOMPARE(places.programFolder(), folder.path());
        QCOMPARE(places.installedFolder(), folder.path());
        QCOMPARE(places.dataFolder(), folder.path() + QStringLiteral("/Data"));
        QCOMPARE(places.settingsFile(), folder.path() + QStringLiteral("/Config.ini"));
        // Finding out that the folder may be written leaves nothing in it, and nothing is laid out elsewhere.
        QCOMPARE(everything(folder.path()), before);
        QCOMPARE(everything(dataHome.path()), QStringList());
    }

    void userFolderIsLaidOutFromTheInstalledFiles()
    {
        TestProgramFolder installed;
        addInstalledFiles(installed);
        QTemporaryDir home;
        const QString user = home.path() + QStringLiteral("/.local/share/Zarvo");

        const Places places = Places::laidOut(installed.path(), user);
        QCOMPARE(places.programFolder(), user);
        QCOMPARE(places.installedFolder(), installed.path());
        QCOMPARE(places.databaseFolder(), user + QStringLiteral("/Data"));
        QCOMPARE(places.stockTablePath(), user + QStringLiteral("/Data/ZarvoBase.DB"));
        QCOMPARE(places.workingTablePath(), user + QStringLiteral("/Data/Temp.db"));
        QCOMPARE(places.backupFolder(), user + QStringLiteral("/Recoil"));
        QCOMPARE(places.settingsFile(), user + QStringLiteral("/Config.ini"));
        QCOMPARE(places.programLockFile(), user + QStringLiteral("/Zarvo.lock"));

        // The tables and the templates, copied whole and the user's to write; an empty Recoil/;
        // neither the program nor its module, and no temporary file left behind.
        QStringList expected{QStringLiteral("Data"), QStringLiteral("Recoil")};
        for (const QString &name : tableFiles) {
            const QString copy = user + QStringLiteral("/Data/") + name;
            QCOMPARE(contents(copy), contents(installed.dataFile(name)));
            QVERIFY(QFileInfo(copy).permissions().testFlag(QFileDevice::WriteOwner));
            expected << QStringLiteral("Data/") + name;
        }
        for (const QString &name : templateFiles) {
            QCOMPARE(contents(user + QLatin1Char('/') + name), "template " + name.toUtf8());
            expected << name;
        }
        expected.sort();
        QCOMPARE(everything(user), expected);
    }

    void laterStartKeepsWhatIsThere()
    {
        TestProgramFolder installed;
        addInstalledFiles(installed);
        QTemporaryDir home;
        const QString user = home.path() + QStringLiteral("/Zarvo");
        Places::laidOut(installed.path(), user);

        // What the user's work wrote, a template of the user's own, and a table file gone missing.
        write(user + QStringLiteral("/Data/ZarvoBase.DB"), "the user's stock");
        write(user + QStringLiteral("/Data/Temp.db"), "the pending invoice");
        write(user + QStringLiteral("/Config.ini"), "[TForm1]\r\n");
        write(user + QStringLiteral("/Recoil/26.01.2004.DB"), "a backup copy");
        write(user + QStringLiteral("/Отчёт.xls"), "the user's template");
        QVERIFY(QFile::remove(user + QStringLiteral("/Data/Invoice2.DB")));
        // A newer package brings another template; the user's data stays as it was.
        write(installed.path() + QStringLiteral("/Накладная.xls"), "a newer template");
        const QStringList before = everything(user);

        Places::laidOut(installed.path(), user);
        QCOMPARE(contents(user + QStringLiteral("/Data/ZarvoBase.DB")), "the user's stock");
        QCOMPARE(contents(user + QStringLiteral("/Data/Temp.db")), "the pending invoice");
        QCOMPARE(contents(user + QStringLiteral("/Config.ini")), "[TForm1]\r\n");
        QCOMPARE(contents(user + QStringLiteral("/Recoil/26.01.2004.DB")), "a backup copy");
        QCOMPARE(contents(user + QStringLiteral("/Отчёт.xls")), "the user's template");
        QCOMPARE(contents(user + QStringLiteral("/Накладная.xls")), "template Накладная.xls");
        QCOMPARE(contents(user + QStringLiteral("/Data/Invoice2.DB")),
                 contents(installed.dataFile(QStringLiteral("Invoice2.DB"))));
        QStringList expected = before;
        expected << QStringLiteral("Data/Invoice2.DB");
        expected.sort();
        QCOMPARE(everything(user), expected);
    }

    void userDataFolder_data()
    {
        QTest::addColumn<bool>("dataHomeSet");
        QTest::newRow("XDG_DATA_HOME set") << true;
        QTest::newRow("XDG_DATA_HOME unset") << false;
    }
    void userDataFolder()
    {
        QFETCH(bool, dataHomeSet);
        QTemporaryDir home;
        QTemporaryDir dataHome;
        qputenv("HOME", home.path().toLocal8Bit());
        if (dataHomeSet)
            qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        else
            qunsetenv("XDG_DATA_HOME");
        QCOMPARE(Places::userDataFolder(),
                 (dataHomeSet ? dataHome.path() : home.path() + QStringLiteral("/.local/share")) + QStringLiteral("/Zarvo"));
    }

    // A folder of the executable that cannot be written (an installed package) is left alone: the
    // user's data folder is laid out instead. Root may write any folder, so there this is tried
    // by the package test, which starts the installed program as another user.
    void folderThatCannotBeWrittenGivesTheUsersFolder()
    {
        TestProgramFolder installed;
        addInstalledFiles(installed);
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qunsetenv("XDG_DATA_HOME");
        const QFileDevice::Permissions writable = QFile(installed.path()).permissions();
        QVERIFY(QFile(installed.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const auto restore = qScopeGuard([&] { QFile(installed.path()).setPermissions(writable); });
        if (QFileInfo(installed.path()).isWritable())
            QSKIP("this user may write any folder");
        const QStringList before = everything(installed.path());

        const Places places = Places::forExecutableFolder(installed.path());
        const QString user = home.path() + QStringLiteral("/.local/share/Zarvo");
        QCOMPARE(places.programFolder(), user);
        QCOMPARE(places.installedFolder(), installed.path());
        QCOMPARE(contents(places.defaultStockTablePath()), contents(installed.dataFile(QStringLiteral("ZarvoBase.DB"))));
        QCOMPARE(everything(installed.path()), before);
    }

    void folderOfThePackageGivesTheUsersFolderEvenWhenWritable()
    {
        // Root may write the installed folder; its files there would go with the next upgrade.
        TestProgramFolder installed;
        addInstalledFiles(installed);
        write(installed.path() + QLatin1Char('/') + Places::packageMarkerName(), "installed by the package\n");
        QTemporaryDir dataHome;
        qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
        QVERIFY(QFileInfo(installed.path()).isWritable());
        const QStringList before = everything(installed.path());

        const Places places = Places::forExecutableFolder(installed.path());
        QCOMPARE(places.programFolder(), dataHome.path() + QStringLiteral("/Zarvo"));
        QCOMPARE(places.installedFolder(), installed.path());
        QVERIFY(QFileInfo::exists(places.defaultStockTablePath()));
        QVERIFY(!QFileInfo::exists(places.programFolder() + QLatin1Char('/') + Places::packageMarkerName()));
        QCOMPARE(everything(installed.path()), before);
    }

    void folderThatCannotBeMadeIsNamed()
    {
        TestProgramFolder installed;
        QTemporaryDir home;
        // A file stands where the folder's parent should be: no user, root neither, can make it.
        const QString blocked = home.path() + QStringLiteral("/share");
        write(blocked, "a file");
        const QString user = blocked + QStringLiteral("/Zarvo");
        try {
            Places::laidOut(installed.path(), user);
            QFAIL("laid out under a file");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().startsWith(
                         QStringLiteral("Не удалось подготовить папку программы «%1»: нельзя создать папку").arg(user)),
                     qPrintable(failure.message()));
        }
    }
};

QTEST_GUILESS_MAIN(PlacesTest)
#include "tst_places.moc"
