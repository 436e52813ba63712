/*
 * Turns a day into a copy's file name and reads it back, so that a copy's age can be told from its
 * name alone.
 */
#include "backups/BackupNames.h"

#include <QDir>

namespace BackupNames {

namespace {
const QString dayForm = QStringLiteral("dd.MM.yyyy");
constexpr int dayLength = 10;
} // namespace

QString forDay(const QDate &day)
{
    return day.toString(dayForm) + QStringLiteral(".DB");
}

std::optional<QDate> dayOf(const QString &fileName)
{
    // Only the first ten characters count: "26.01.2004.DB" gives 26 January 2004, and a shorter
    // name gives no date.
    const QDate day = QDate::fromString(fileName.left(dayLength), dayForm);
    if (!day.isValid())
        return std::nullopt;
    return day;
}

QStringList entries(const QString &backupFolder)
{
    return QDir(backupFolder)
        .entryList({QStringLiteral("*.DB")}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                   QDir::Name | QDir::IgnoreCase);
}

} // namespace BackupNames
