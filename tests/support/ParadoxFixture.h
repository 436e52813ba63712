#pragma once

#include "import/ParadoxTable.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <vector>

// Paradox tables as the earlier program kept them, written at test time with pxlib's own writer
// (PX_create_file) in code page 1251. pxlib writes slowly: keep the tables small.
namespace ParadoxFixture {

struct Field {
    QString name;
    int type; // ParadoxTable::FieldType
    int length;
};

// One value for each field: QString for Alpha, QDate for Date, QDateTime for Timestamp, a number
// for the rest; a null QVariant leaves the field empty (all its bytes zero).
using Row = QVariantList;

// The fields of the earlier program's tables.
std::vector<Field> stockFields();
std::vector<Field> headerFields();
std::vector<Field> lineFields();
std::vector<Field> workingFields();

// Row helpers in the order of those fields.
Row stock(int id, const QString &name, const QString &grup, const QVariant &kol, const QVariant &price,
          const QVariant &data = QVariant(), const QString &podgroup = {}, const QString &artikul = {}, const QString &firma = {},
          const QString &strana = {});
Row header(int code, const QVariant &chislo, const QString &sender, const QString &recipient, const QVariant &summa);
Row line(int id, const QVariant &sootv, const QString &name, const QString &grup, const QVariant &kol, const QVariant &price);

// Writes the table file (replacing one that exists). Throws std::runtime_error when pxlib fails.
void write(const QString &path, const std::vector<Field> &fields, const std::vector<Row> &rows, int codePage = 1251);
// The same for tables of benchmark size, with count records made by row(index). pxlib's own writer
// looks for the block of every record from the start of the file, which takes hours for half a
// million records; here pxlib makes the header and encodes every value, and the data blocks are
// laid one after another as the format has them.
void writeMany(const QString &path, const std::vector<Field> &fields, int count, const std::function<Row(int index)> &row,
               int codePage = 1251);
// Deletes count records from the position first on, as the earlier program's deletions did.
void deleteRecords(const QString &path, int first, int count);
// Puts another record count into the header, as a damaged file has it.
void setHeaderRecordCount(const QString &path, int count);
// Puts these bytes into a field of a record of the first data block, as no writer would: a value
// damaged on the disk. The field is given by its offset in the record.
void overwriteField(const QString &path, int record, int fieldOffset, const QByteArray &bytes);
// Puts another type and length into the header's entry of a field (by its index), the record
// size and the field's bytes unchanged, as a damaged header has them.
void setFieldTypeAndLength(const QString &path, int field, int type, int length);
// Points the next-block link of a data block (numbered from 1) at another block, as a damaged
// chain of blocks has it.
void setNextBlock(const QString &path, int block, int next);
// The records a data block of the table holds.
int recordsPerBlock(const QString &path);

} // namespace ParadoxFixture
