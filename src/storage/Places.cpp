/*
 * Builds the paths of the program's files from the program folder; the database folder and the
 * stock table path start at their defaults there and may be replaced later.
 */
#include "storage/Places.h"

#include <QDir>

// The program folder must be initialised first, because dataFolder() reads it for the other two
// members.
Places::Places(QString programFolder)
    : m_programFolder(QDir::cleanPath(std::move(programFolder))), m_databaseFolder(dataFolder()),
      m_stockTablePath(defaultStockTablePath())
{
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
