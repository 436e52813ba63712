#pragma once

#include <QString>

class Clock;
class Places;
class QTextStream;

// "zarvo --import FOLDER" for administrators: converts the Paradox tables of FOLDER, with the
// working table and the backup copies of the program folder, without a window. Progress and a
// summary go to out, a failure to err. The exit status is 0 only when every table was converted
// (or the tables are ours already), 1 when the import failed and 2 for a folder that is none.
int runImportCommand(const Places &programPlaces, const QString &folder, const Clock &clock, QTextStream &out, QTextStream &err);
