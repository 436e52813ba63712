#include "storage/Places.h"

#include "storage/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Places", text);
}

[[noreturn]] void failLayingOut(const QString &programFolder, const QString &cause)
{
    throw Failure(tr("Не удалось подготовить папку программы «%1»: %2").arg(QDir::toNativeSeparators(programFolder), cause));
}

void makeFolder(const QString &folder, const QString &programFolder)
{
    if (!QDir().mkpath(folder))
        failLayingOut(programFolder, tr("нельзя создать папку «%1».").arg(QDir::toNativeSeparators(folder)));
}

// Copies the file to target unless a file of that name exists. The copy is written under a
// temporary name beside target and renamed only while no file of target's name has appeared, so
// target is never replaced and never a partly written file.
void copyUnlessPresent(const QString &source, const QString &target, const QString &programFolder)
{
    if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
        return;
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly))
        failLayingOut(programFolder,
                      tr("нельзя прочитать файл «%1»: %2.").arg(QDir::toNativeSeparators(source), input.errorString()));
    const QByteArray bytes = input.readAll();
    if (input.error() != QFileDevice::NoError)
        failLayingOut(programFolder,
                      tr("нельзя прочитать файл «%1»: %2.").arg(QDir::toNativeSeparators(source), input.errorString()));
    QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
    const auto cannotWrite = [&] {
        failLayingOut(programFolder,
                      tr("нельзя записать файл «%1»: %2.").arg(QDir::toNativeSeparators(target), copy.errorString()));
    };
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        cannotWrite();
    // A temporary file is the user's alone; the copy is as readable to others as its original.
    copy.setPermissions(input.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The rename fails, leaving the copy to go, where a file of target's name has appeared meanwhile.
    if (copy.rename(target))
        copy.setAutoRemove(false);
    else if (!QFileInfo::exists(target))
        cannotWrite();
}

} // namespace

Places::Places(QString programFolder) : Places(programFolder, programFolder) {}

Places::Places(QString programFolder, QString installedFolder)
    : m_programFolder(QDir::cleanPath(std::move(programFolder))), m_installedFolder(QDir::cleanPath(std::move(installedFolder))),
      m_databaseFolder(dataFolder()), m_stockTablePath(defaultStockTablePath())
{
}

Places Places::forExecutableFolder(const QString &executableFolder)
{
    // The test asks the system whether this user may write the folder (a read-only file system
    // included); it leaves nothing behind. A folder the package installed is never the program
    // folder, even for a user who may write it (root): an upgrade of the package replaces the
    // files there, the tables among them.
    const bool installedByPackage = QFileInfo::exists(QDir(executableFolder).filePath(packageMarkerName()));
    if (!installedByPackage && QFileInfo(executableFolder).isWritable())
        return Places(executableFolder);
    return laidOut(executableFolder, userDataFolder());
}

QString Places::packageMarkerName()
{
    return QStringLiteral("zarvo-package");
}

QString Places::userDataFolder()
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty())
        return {};
    return QDir(dataHome).filePath(QStringLiteral("Zarvo"));
}

Places Places::laidOut(const QString &installedFolder, const QString &programFolder)
{
    if (programFolder.isEmpty())
        throw Failure(tr("Не найдена папка данных пользователя: программа установлена в папку «%1», "
                         "в которую нельзя писать.")
                          .arg(QDir::toNativeSeparators(installedFolder)));
    Places places(programFolder, installedFolder);
    makeFolder(places.dataFolder(), programFolder);
    makeFolder(places.backupFolder(), programFolder);
    const QDir installed(installedFolder);
    const QDir installedData(installed.filePath(QStringLiteral("Data")));
    for (const QString &name : installedData.entryList(QDir::Files))
        copyUnlessPresent(installedData.filePath(name), QDir(places.dataFolder()).filePath(name), programFolder);
    for (const QString &name : installed.entryList({QStringLiteral("*.xls")}, QDir::Files))
        copyUnlessPresent(installed.filePath(name), QDir(programFolder).filePath(name), programFolder);
    return places;
}

QString Places::dataFolder() const
{
    return m_programFolder + QStringLiteral("/Data");
}
QString Places::defaultStockTablePath() const
{
    return dataFolder() + QStringLiteral("/ZarvoBase.DB");
}
QString Places::workingTablePath() const
{
    return dataFolder() + QStringLiteral("/Temp.db");
}
QString Places::postingIdFile() const
{
    return dataFolder() + QStringLiteral("/Temp.posting");
}
QString Places::backupFolder() const
{
    return m_programFolder + QStringLiteral("/Recoil");
}
QString Places::settingsFile() const
{
    return m_programFolder + QStringLiteral("/Config.ini");
}
QString Places::programLockFile() const
{
    return m_programFolder + QStringLiteral("/Zarvo.lock");
}

QString Places::inDatabaseFolder(const QString &fileName) const
{
    // Follows the folder set by setDatabaseFolder, not dataFolder().
    return QDir(m_databaseFolder).filePath(fileName);
}
