#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// How backup copies are named: the day the stock table was last changed, as short date text of
// 10 characters (26.01.2004), followed by ".DB". A copy named for a day holds the stock as it
// stood at the end of that day.
namespace BackupNames {

QString forDay(const QDate &day);
// The day the first 10 characters of a name give; none when they are no such date.
std::optional<QDate> dayOf(const QString &fileName);

// The entries of the backup folder that match "*.DB" (letter case ignored), whatever they are,
// in the order of their names as text. Empty when the folder cannot be listed.
QStringList entries(const QString &backupFolder);

} // namespace BackupNames
