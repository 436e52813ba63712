#pragma once

#include <QString>

// Where the program finds its files. Everything derives from the program folder except the
// database folder and the stock table path, which start-up resolves from the settings, and the
// installed folder, where the program's own unchanging files lie (the LibreOffice Calc module).
//
// Run from a folder it can write (a build, a folder copied by hand), the program folder is the
// folder of the executable and the installed folder is the same. Installed where it cannot write
// (the Debian package under /opt/zarvo), the program folder is the user's data folder, laid out at
// the first start from the installed files.
class Places {
public:
    // The program folder and the installed folder in one.
    explicit Places(QString programFolder);
    Places(QString programFolder, QString installedFolder);

    // The places of a run of the executable that lies in the folder given, as described above.
    // A user's data folder that cannot be laid out ends with a Failure naming it.
    // A folder that holds the package's marker file counts as installed whoever runs the program.
    static Places forExecutableFolder(const QString &executableFolder);
    // The marker file the Debian package puts beside the executable.
    static QString packageMarkerName();
    // The user's data folder of an installed program: Zarvo in $XDG_DATA_HOME, by default in
    // ~/.local/share.
    static QString userDataFolder();
    // Lays out the program folder from the installed one: Data/ with the installed table files,
    // Recoil/, and the export templates. A file that exists is never replaced, so a later start
    // keeps what the user's work wrote. Returns the places over the two folders.
    static Places laidOut(const QString &installedFolder, const QString &programFolder);

    const QString &programFolder() const { return m_programFolder; }
    const QString &installedFolder() const { return m_installedFolder; }
    QString dataFolder() const;            // Data in the program folder
    QString defaultStockTablePath() const; // Data/ZarvoBase.DB in the program folder
    QString workingTablePath() const;      // Data/Temp.db in the program folder, always
    QString postingIdFile() const;         // Data/Temp.posting beside it, while a posting to a server is unsettled
    QString backupFolder() const;          // Recoil in the program folder
    QString settingsFile() const;          // Config.ini in the program folder
    QString programLockFile() const;       // Zarvo.lock in the program folder, while a copy runs

    // The folder whose stock and invoice tables this run works on.
    const QString &databaseFolder() const { return m_databaseFolder; }
    void setDatabaseFolder(const QString &folder) { m_databaseFolder = folder; }
    // The stock table file that the daily backup copies.
    const QString &stockTablePath() const { return m_stockTablePath; }
    void setStockTablePath(const QString &path) { m_stockTablePath = path; }

    QString inDatabaseFolder(const QString &fileName) const;

private:
    QString m_programFolder;
    QString m_installedFolder;
    QString m_databaseFolder;
    QString m_stockTablePath;
};
