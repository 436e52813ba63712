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

// Resident memory of this process in kilobytes.
long residentKilobytes();
