#pragma once

#include "storage/ServerConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

// The setting up of a database server for the server mode: the program's tables made on a
// database that holds none of them, and, given a folder of table files (ZarvoBase.DB, Invoice1.DB,
// Invoice2.DB), every record of the folder copied with its key, the keys' next values set past
// the largest, and the copy checked against the folder. All of it is one transaction of the
// server: a refusal, a failure or a failed check leaves the database as it was found.
class ServerSetup {
public:
    // Records copied from one folder's statement to the server at once.
    static constexpr int rowsPerStatement = 500;

    struct Summary {
        QStringList tables; // the tables made, as the program names them
        qint64 rows = 0;    // the records copied from the folder
    };

    // folder: the folder of table files to copy, or empty for tables with no records.
    ServerSetup(ServerConnection server, QString folder);

    // Runs the whole setting up and commits it. Progress and the result of every check go to tell,
    // one line at a time; a refusal, a failure or a failed check is a Failure, after which nothing
    // of it is left on the server. The table files of the folder are only read.
    Summary run(const std::function<void(const QString &)> &tell);

private:
    ServerConnection m_server;
    QString m_folder;
};
