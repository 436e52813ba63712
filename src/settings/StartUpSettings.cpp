#include "settings/StartUpSettings.h"

#include "settings/IniFile.h"
#include "settings/StoredValues.h"
#include "storage/Places.h"
#include "storage/ServerConnection.h"

#include <QDir>
#include <QFileInfo>

namespace {

// A stored path written relative is taken from the program folder, never from the folder the
// program happened to be started in.
QString fromProgramFolder(const QString &path, const Places &places)
{
    // An empty path stays empty, so that a missing key is not turned into the program folder
    // itself.
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    // With the program folder /opt/app, "Data/ZarvoBase.DB" becomes /opt/app/Data/ZarvoBase.DB.
    return QDir(places.programFolder()).absoluteFilePath(path);
}

} // namespace

DatabaseLocation readDatabaseLocation(const IniFile &ini, const Places &places)
{
    const QString section = QString::fromLatin1(settingsSection);
    DatabaseLocation location;
    location.folder = fromProgramFolder(ini.readString(section, QStringLiteral("FilenameEdit1_InitialDir")), places);
    location.stockTablePath = fromProgramFolder(ini.readString(section, QStringLiteral("FilenameEdit1_FileName")), places);
    // An empty folder would be the folder the program happened to be started in, while the
    // backup copied the stored file: it counts as no stored location, as a missing file does.
    if (location.folder.isEmpty() || location.stockTablePath.isEmpty() || !QFileInfo(location.stockTablePath).isFile()) {
        location.folder = places.dataFolder();
        location.stockTablePath = places.defaultStockTablePath();
        location.usesDefault = true;
    }
    return location;
}

QString readServerConnection(const IniFile &ini)
{
    return ini.readString(QString::fromLatin1(serverSection), QString::fromLatin1(serverConnectionKey)).trimmed();
}

void writeServerConnection(IniFile &ini, const QString &connection)
{
    const QString value = connection.trimmed();
    const QString section = QString::fromLatin1(serverSection);
    const QString key = QString::fromLatin1(serverConnectionKey);
    if (value.isEmpty() && !ini.contains(section, key))
        return;
    if (!value.isEmpty())
        ServerConnection::parse(value);
    ini.setValue(section, key, StoredValues::text(value));
}

BackupSettings readBackupSettings(const IniFile &ini)
{
    const QString section = QString::fromLatin1(settingsSection);
    BackupSettings settings;
    // The spin edit keeps its range.
    StoredValues::readWholeNumber(ini.readString(section, QStringLiteral("RxSpinEdit2_Value")), backupAgeRange.minimum,
                                  backupAgeRange.maximum, &settings.age);
    // A separate variable keeps the default in settings unless readTruth() reports success.
    bool enabled = true;
    if (StoredValues::readTruth(ini.readString(section, QStringLiteral("CheckBox9_Checked")), &enabled))
        settings.enabled = enabled;
    return settings;
}
