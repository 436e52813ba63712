#pragma once

#include <QString>

// Where the tables live in the server mode: a libpq connection string as the settings file holds
// it (keyword=value pairs, a postgresql:// URI, or service=… for an entry of pg_service.conf).
// A password never stands in it: libpq takes one from its password file (~/.pgpass, PGPASSFILE)
// or from the service file, so none lies in the settings file or on a command line.
class ServerConnection {
public:
    // Reads a connection string. A malformed one, or one that holds a password, is a Failure with
    // a Russian message that never repeats the password.
    static ServerConnection parse(const QString &text);

    const QString &text() const { return m_text; }
    // The same options as keyword='value' pairs, the form the driver takes them in.
    const QString &options() const { return m_options; }
    // The server as messages name it: host and port ("db.example:5432"), or the service entry
    // when the string names only that.
    const QString &serverName() const { return m_serverName; }

private:
    QString m_text;
    QString m_options;
    QString m_serverName;
};
