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

// Reads the stored location; when no file exists at the stored file name, this run uses the
// folder Data beside the executable (the stored settings are not changed).
DatabaseLocation readDatabaseLocation(const IniFile &ini, const Places &places);

struct BackupSettings {
    bool enabled = true; // "Максимальный возраст резервной базы"
    int age = 5;         // days, 0 to 360
};

// A key that is missing or cannot be read leaves its default.
BackupSettings readBackupSettings(const IniFile &ini);

// Stored truth values are "True" and "False", compared without regard to case.
bool readTruth(const QString &text, bool *value);
// Stored numbers use a point as decimal separator whatever the locale says.
bool readNumber(const QString &text, double *value);
