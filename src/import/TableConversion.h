#pragma once

#include "import/TableLayouts.h"
#include "storage/Failure.h"

#include <QString>

#include <functional>

class ParadoxTable;

// The user stopped the import before anything was replaced.
class ImportCancelled : public Failure {
public:
    ImportCancelled();
};

struct ConvertedTable {
    qint64 rows = 0;
};

// Writes the records of a Paradox table into a new table file of ours at target, which must not
// exist: the table of our schema made in one transaction with all its rows, keys kept as they
// are and the auto-increment counter above the largest key and the table's own counter, then the
// checks: as many rows as the Paradox header gives, and for a stock table the total of Kol times
// Price as the records have it. progress is told the rows done every so many rows and before the
// first; false from it stops the conversion with ImportCancelled. Any failure leaves target to
// the caller to remove.
ConvertedTable convertTable(const ParadoxTable &source, const TableLayouts::Mapping &mapping, const QString &target,
                            const std::function<bool(qint64 rowsDone)> &progress);

// The lines of the converted invoice lines that belong to no header of the converted headers.
qint64 countLinesWithoutInvoice(const QString &convertedLines, const QString &convertedHeaders);

// Writes a file's data to the disk before it is renamed into place.
void syncToDisk(const QString &path);
