#pragma once

#include <QString>

class QTextStream;

// "zarvo --server-setup CONNECTION [FOLDER]" for administrators: makes the program's tables on the
// database a libpq connection string names (one holding a password is refused) and copies into
// them the records of a folder of table files, when one is given, checking the copy; all of it in
// one transaction of the server (ServerSetup). Progress, the checks and a summary go to out, a
// refusal or failure to err. The exit status is 0 only when the tables were made and every check
// passed, 1 on a refusal or failure (the database is left as it was found), 2 for a folder that
// is none.
int runServerSetupCommand(const QString &connection, const QString &folder, QTextStream &out, QTextStream &err);

// The whole command as the executable runs it, before any window exists: the arguments checked
// (the usage and exit status 2 for any other than "zarvo --server-setup CONNECTION [FOLDER]"),
// then runServerSetupCommand.
int runServerSetupCommandLine(int argc, char **argv);
