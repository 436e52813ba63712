#include "settings/StartUpSettings.h"

#include "settings/IniFile.h"
#include "storage/Places.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// A stored path written relative is taken from the program folder, never from the folder the
// program happened to be started in.
QString fromProgramFolder(const QString &path, const Places &places)
{
    if (path.isEmpty() || !QDir::isRelativePath(path))
        return path;
    return QDir(places.programFolder()).absoluteFilePath(path);
}

} // namespace

DatabaseLocation readDatabaseLocation(const IniFile &ini, const Places &places)
{
    const QString section = QString::fromLatin1(settingsSection);
    DatabaseLocation location;
    location.folder = fromProgramFolder(ini.readString(section, QStringLiteral("FilenameEdit1_InitialDir")), places);
    location.stockTablePath = fromProgramFolder(ini.readString(section, QStringLiteral("FilenameEdit1_FileName")), places);
    if (location.stockTablePath.isEmpty() || !QFileInfo(location.stockTablePath).isFile()) {
        location.folder = places.dataFolder();
        location.stockTablePath = places.defaultStockTablePath();
        location.usesDefault = true;
    }
    return location;
}

bool readTruth(const QString &text, bool *value)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}

BackupSettings readBackupSettings(const IniFile &ini)
{
    const QString section = QString::fromLatin1(settingsSection);
    BackupSettings settings;
    double age = 0;
    if (readNumber(ini.readString(section, QStringLiteral("RxSpinEdit2_Value")), &age))
        settings.age = int(std::clamp(std::round(age), 0.0, 360.0)); // the spin edit keeps its range
    bool enabled = true;
    if (readTruth(ini.readString(section, QStringLiteral("CheckBox9_Checked")), &enabled))
        settings.enabled = enabled;
    return settings;
}
