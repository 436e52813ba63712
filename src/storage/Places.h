#pragma once

#include <QString>

// Where the program finds its files. Everything derives from the program folder (the folder of
// the executable) except the database folder and the stock table path, which start-up resolves
// from the settings.
class Places {
public:
    explicit Places(QString programFolder);

    const QString &programFolder() const { return m_programFolder; }
    QString dataFolder() const;            // Data beside the executable
    QString defaultStockTablePath() const; // Data/ZarvoBase.DB beside the executable
    QString workingTablePath() const;      // Data/Temp.db beside the executable, always
    QString backupFolder() const;          // Recoil beside the executable
    QString settingsFile() const;          // Config.ini beside the executable
    QString programLockFile() const;       // Zarvo.lock beside the executable, while a copy runs

    // The folder whose stock and invoice tables this run works on.
    const QString &databaseFolder() const { return m_databaseFolder; }
    void setDatabaseFolder(const QString &folder) { m_databaseFolder = folder; }
    // The stock table file that the daily backup copies.
    const QString &stockTablePath() const { return m_stockTablePath; }
    void setStockTablePath(const QString &path) { m_stockTablePath = path; }

    QString inDatabaseFolder(const QString &fileName) const;

private:
    QString m_programFolder;
    QString m_databaseFolder;
    QString m_stockTablePath;
};
