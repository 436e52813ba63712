#pragma once

#include <QString>

class Clock;
class QTextStream;

// "zarvo --import FOLDER" for administrators: converts the Paradox tables of FOLDER, with the
// working table FOLDER/Temp.db and the backup copies in FOLDER/../Recoil, as the earlier program
// laid out its installation, without a window. Progress and a summary naming every converted
// file go to out, a failure to err. The exit status is 0 only when every table was converted (or
// the tables are ours already), 1 when the import failed and 2 for a folder that is none.
int runImportCommand(const QString &folder, const Clock &clock, QTextStream &out, QTextStream &err);

// The whole command as the executable runs it, before any window exists: the arguments checked
// (exit status 2 for any other than "zarvo --import FOLDER"), the program folder of the executable
// laid out and locked, then runImportCommand with the system clock.
int runImportCommandLine(int argc, char **argv);
