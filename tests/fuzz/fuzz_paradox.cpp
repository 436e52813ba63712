// Feeds arbitrary bytes to the Paradox reader of the import as a table file: the header is read
// (with pxlib), the table is mapped onto each table of the earlier program, and every value of
// every record is read as the conversion reads it. A refusal is a Failure naming the file; anything
// that crashes, hangs, leaks, runs past memory, reads a table whose records are not as many as its
// header says, or refuses without naming the file is a fault.
#include "import/ParadoxTable.h"
#include "import/TableLayouts.h"
#include "storage/Failure.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// A refusal names the file, whatever its name holds.
void checkNamed(const Failure &failure, const QString &path)
{
    check(failure.message().contains(path));
}

// Every value of every record, as the conversion binds them; a value refused is a Failure of its own.
void readValues(const ParadoxTable &table, const TableLayouts::Mapping &mapping)
{
    const int columns = static_cast<int>(mapping.layout->columns.size());
    qint64 records = 0;
    table.read([&](const char *record) {
        for (int column = 0; column < columns; ++column) {
            try {
                TableLayouts::value(table, mapping, column, record);
            } catch (const Failure &failure) {
                checkNamed(failure, table.path());
            }
        }
        ++records;
        return true;
    });
    check(records == table.recordCount());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The reader opens files by their names: each input is written to the same one, whose name
    // holds what a message could take for a place of its own.
    static const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ZarvoBase %1.DB"));
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }

    const bool recognised = ParadoxTable::isParadoxTable(path);
    try {
        const ParadoxTable table(path);
        // A table is opened only when its header was recognised.
        check(recognised);
        for (const TableLayouts::Layout *layout :
             {&TableLayouts::stock(), &TableLayouts::invoiceHeaders(), &TableLayouts::invoiceLines(), &TableLayouts::working()}) {
            try {
                readValues(table, TableLayouts::map(table, *layout));
            } catch (const Failure &failure) {
                checkNamed(failure, path);
            }
        }
    } catch (const Failure &failure) {
        checkNamed(failure, path);
    }
    return 0;
}
