#pragma once

#include <QString>

class IniFile;
class Places;

// The settings that start-up reads before anything else, from the section "TForm1".
inline constexpr auto settingsSection = "TForm1";

// The database location as held by the path picker: its folder and its file name.
struct DatabaseLocation {
    QString folder;         // the database folder of this run
    QString stockTablePath; // the stock table file that the daily backup copies
    bool usesDefault = false;
};

// Reads the stored location; when no file exists at the stored file name, or no folder is
// stored, this run uses the folder Data beside the executable (the stored settings are not
// changed).
DatabaseLocation readDatabaseLocation(const IniFile &ini, const Places &places);

// The section and key of the database server, in the server mode: a libpq connection string.
// Missing or empty: the tables are the files of the database folder. Read at start-up, and written
// by the settings tab at close only when it holds a server, so a file without one stays as it was.
inline constexpr auto serverSection = "Server";
inline constexpr auto serverConnectionKey = "Connection";
QString readServerConnection(const IniFile &ini);
// Writes the connection string of the settings tab. An empty one is written only over a key the
// file already has (the folder mode chosen again); a file without a server gets no section. A
// string the program could not use (malformed, or holding a password) is not written: a Failure
// says why, and the file keeps what it held.
void writeServerConnection(IniFile &ini, const QString &connection);

// The whole days a day count of the settings tab holds, and its initial value.
struct DayRange {
    int minimum;
    int maximum;
    int initial;
};
inline constexpr DayRange backupAgeRange{0, 360, 5};   // "Максимальный возраст резервной базы"
inline constexpr DayRange invoiceAgeRange{1, 730, 60}; // "Максимальный возраст накладной"
inline constexpr DayRange stockAgeRange{1, 730, 60}; // "Максимальный возраст товара с кол-ом = 0"

struct BackupSettings {
    bool enabled = true; // "Максимальный возраст резервной базы"
    int age = backupAgeRange.initial;
};

// A key that is missing or cannot be read leaves its default.
BackupSettings readBackupSettings(const IniFile &ini);
