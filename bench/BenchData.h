#pragma once

#include <QString>

// Makes a program folder for benchmarks: the empty table files of the build, then
// stockRecords stock records, headers invoice headers and lines invoice lines spread over them.
struct BenchSize {
    int stockRecords = 100'000;
    int headers = 100'000;
    int lines = 500'000;
};

void generateProgramFolder(const QString &folder, const BenchSize &size);

// Fills the working table of the program folder with count lines taken from stock records spread
// evenly over the stock table (their IDs and texts, this quantity, the stock price) and gives those
// stock records the quantity stockKol, so that many shipments of the lines can be posted.
void addPendingLines(const QString &folder, int count, double kol, double stockKol);

// Resident memory of this process in kilobytes.
long residentKilobytes();
