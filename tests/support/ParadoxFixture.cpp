/*
 * Writes Paradox table files with given fields and rows, and changes chosen bytes of finished
 * ones. write() stores records through pxlib, while writeMany() has write() make an empty table
 * and then lays out the data blocks itself; both encode a row with putRecord(). Rows and fields
 * are matched by position alone, so the row helpers must keep the order of the field lists. The
 * functions that patch a file find their place from the sizes in its header and do not bring the
 * rest of the file into line.
 */
#include "ParadoxFixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QStringEncoder>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

// pxlib's header declares its C functions without extern "C".
extern "C" {
#include <paradox.h>
}

namespace ParadoxFixture {

namespace {

// Day 1 is 1 January of year 1. For 2004-01-26 the Julian day is 2453031, so the stored day is
// 731606.
constexpr long julianDayBeforeDayOne = 1721425;

// Closes before deleting, as PX_delete() frees the document that PX_close() works on. Held in a
// Doc, a document is also released when an exception is thrown.
struct DocDeleter {
    void operator()(pxdoc_t *doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};
using Doc = std::unique_ptr<pxdoc_t, DocDeleter>;

// Drops pxlib's messages; the callers go by its return codes and throw.
void quiet(pxdoc_t *, int, const char *, void *) {}

Doc newDoc()
{
    // The null allocators leave pxlib on malloc and free, which the calloc and strdup in write()
    // depend on.
    Doc doc(PX_new3(quiet, nullptr, nullptr, nullptr, nullptr));
    if (!doc)
        throw std::runtime_error("pxlib: no document");
    return doc;
}

// The six goods texts take 240 bytes of a record, between the fields given before and after.
std::vector<Field> withGoods(std::vector<Field> before, const std::vector<Field> &after)
{
    for (const char *name : {"Name", "Grup", "Podgroup", "Artikul", "Firma", "Strana"})
        before.push_back({QString::fromLatin1(name), ParadoxTable::Alpha, 40});
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

// Encodes one value at the field's first byte. The buffer must be zeroed beforehand, because a
// null value writes nothing.
void putValue(pxdoc_t *doc, char *data, const Field &field, const QVariant &value)
{
    if (value.isNull())
        return; // all bytes zero: an empty field
    switch (field.type) {
    case ParadoxTable::Alpha: {
        // The bytes are windows-1251 whatever code page write() is given, as that one goes into
        // the header alone. One character takes one byte, so a field of 40 has room for 40
        // letters.
        QStringEncoder encoder("windows-1251");
        QByteArray bytes = encoder.encode(value.toString());
        PX_put_data_alpha(doc, data, field.length, bytes.data());
        break;
    }
    case ParadoxTable::Date:
        PX_put_data_long(doc, data, 4, static_cast<int>(value.toDate().toJulianDay() - julianDayBeforeDayOne));
        break;
    case ParadoxTable::Timestamp: {
        const QDateTime moment = value.toDateTime();
        // Noon on 2004-01-26 is 731606 days of 86400000 ms plus 43200000 ms, 63210801600000 in
        // all, which a double holds exactly.
        const double milliseconds =
            (moment.date().toJulianDay() - julianDayBeforeDayOne) * 86400000.0 + moment.time().msecsSinceStartOfDay();
        PX_put_data_double(doc, data, 8, milliseconds);
        break;
    }
    case ParadoxTable::Short: PX_put_data_short(doc, data, 2, static_cast<short>(value.toInt())); break;
    case ParadoxTable::Long:
    case ParadoxTable::AutoIncrement: PX_put_data_long(doc, data, 4, value.toInt()); break;
    case ParadoxTable::Currency:
    case ParadoxTable::Number: PX_put_data_double(doc, data, 8, value.toDouble()); break;
    case ParadoxTable::Logical: PX_put_data_byte(doc, data, 1, value.toBool() ? 1 : 0); break;
    // A null value has returned before the switch, so a field of an unsupported type can still be
    // left empty.
    default: throw std::runtime_error("fixture: no writer for this field type");
    }
}

// Fields lie end to end without padding, so the offset is the sum of the lengths before. A row
// shorter than the field list leaves the remaining fields empty, and surplus values are ignored.
void putRecord(pxdoc_t *doc, char *record, const std::vector<Field> &fields, const Row &row)
{
    int offset = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        putValue(doc, record + offset, fields[i], i < static_cast<size_t>(row.size()) ? row.at(i) : QVariant());
        offset += fields[i].length;
    }
}

int recordSizeOf(const std::vector<Field> &fields)
{
    int size = 0;
    for (const Field &field : fields)
        size += field.length;
    return size;
}

// Writes the low bytes first: 300 in two bytes becomes 0x2C, 0x01. Bits beyond the size are cut
// off, and the array must already reach offset + size.
void putLittleEndian(QByteArray &bytes, int offset, quint32 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

} // namespace

// A record is 4 + 240 + 8 + 8 + 4 = 264 bytes; stock() fills its values in this order.
std::vector<Field> stockFields()
{
    return withGoods({{QStringLiteral("ID"), ParadoxTable::AutoIncrement, 4}},
                     {{QStringLiteral("Kol"), ParadoxTable::Number, 8},
                      {QStringLiteral("Price"), ParadoxTable::Currency, 8},
                      {QStringLiteral("Data"), ParadoxTable::Date, 4}});
}

std::vector<Field> headerFields()
{
    return {{QStringLiteral("Code"), ParadoxTable::AutoIncrement, 4},
            {QStringLiteral("Chislo"), ParadoxTable::Timestamp, 8},
            {QStringLiteral("Sender"), ParadoxTable::Alpha, 60},
            {QStringLiteral("Recipien"), ParadoxTable::Alpha, 60},
            {QStringLiteral("Summa"), ParadoxTable::Number, 8}};
}

std::vector<Field> lineFields()
{
    return withGoods({{QStringLiteral("ID"), ParadoxTable::AutoIncrement, 4}, {QStringLiteral("Sootv"), ParadoxTable::Long, 4}},
                     {{QStringLiteral("Kol"), ParadoxTable::Number, 8}, {QStringLiteral("Price"), ParadoxTable::Currency, 8}});
}

// Here ID is a plain Long, unlike the AutoIncrement key of the stock and line tables.
std::vector<Field> workingFields()
{
    return withGoods({{QStringLiteral("ID"), ParadoxTable::Long, 4}},
                     {{QStringLiteral("Kol"), ParadoxTable::Number, 8}, {QStringLiteral("Price"), ParadoxTable::Currency, 8}});
}

Row stock(int id, const QString &name, const QString &grup, const QVariant &kol, const QVariant &price, const QVariant &data,
          const QString &podgroup, const QString &artikul, const QString &firma, const QString &strana)
{
    // An empty text becomes a null value, so putValue() leaves the field's zero bytes alone.
    const auto text = [](const QString &value) { return value.isEmpty() ? QVariant() : QVariant(value); };
    return {id, text(name), text(grup), text(podgroup), text(artikul), text(firma), text(strana), kol, price, data};
}

Row header(int code, const QVariant &chislo, const QString &sender, const QString &recipient, const QVariant &summa)
{
    return {code, chislo, sender, recipient, summa};
}

Row line(int id, const QVariant &sootv, const QString &name, const QString &grup, const QVariant &kol, const QVariant &price)
{
    // The four nulls hold the places of Podgroup, Artikul, Firma and Strana; without them kol and
    // price would land in text fields.
    return {id, sootv, name, grup, QVariant(), QVariant(), QVariant(), QVariant(), kol, price};
}

void write(const QString &path, const std::vector<Field> &fields, const std::vector<Row> &rows, int codePage)
{
    QFile::remove(path);
    Doc doc = newDoc();
    // pxlib takes the field list over and frees it with the document.
    auto *list = static_cast<pxfield_t *>(std::calloc(fields.size(), sizeof(pxfield_t)));
    int recordSize = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        list[i].px_fname = ::strdup(fields[i].name.toLatin1().constData());
        list[i].px_ftype = static_cast<char>(fields[i].type);
        list[i].px_flen = fields[i].length;
        recordSize += fields[i].length;
    }
    if (PX_create_file(doc.get(), list, static_cast<int>(fields.size()), QFile::encodeName(path).constData(),
                       pxfFileTypNonIndexDB)
        < 0)
        throw std::runtime_error("pxlib cannot create the table");
    // Comes after PX_create_file(), which sets up the header this value belongs to.
    PX_set_value(doc.get(), "codepage", static_cast<float>(codePage));
    std::vector<char> record(static_cast<size_t>(recordSize));
    for (const Row &row : rows) {
        // The buffer is reused and nulls are skipped, so without this an empty field would show
        // the previous row's value.
        std::fill(record.begin(), record.end(), 0);
        putRecord(doc.get(), record.data(), fields, row);
        if (PX_put_record(doc.get(), record.data()) < 0)
            throw std::runtime_error("pxlib cannot write a record");
    }
}

// Calls row for 0 to count - 1 in order and packs the records into blocks that are full except
// perhaps the last.
void writeMany(const QString &path, const std::vector<Field> &fields, int count, const std::function<Row(int index)> &row,
               int codePage)
{
    // The document is closed when write() returns, so the file can be opened again here for its
    // header.
    write(path, fields, {}, codePage);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the table");
    QByteArray header = file.readAll();
    const int recordSize = recordSizeOf(fields);
    const int headerSize = static_cast<unsigned char>(header[2]) | (static_cast<unsigned char>(header[3]) << 8);
    const int blockSize = static_cast<unsigned char>(header[5]) * 1024;
    // Six bytes of a block are its head. A 4096-byte block would take (4096 - 6) / 264 = 15 stock
    // records.
    const int perBlock = (blockSize - 6) / recordSize;
    // Rounds up: at 15 per block, 30 records need 2 blocks, 31 need 3, and none need 0.
    const int blocks = (count + perBlock - 1) / perBlock;
    // Block numbers are stored in two bytes.
    if (blocks > 0xffff)
        throw std::runtime_error("too many records for one table");
    // This document has no file; it serves the PX_put_data calls alone.
    Doc encoder = newDoc();
    QByteArray block(blockSize, 0);
    file.seek(headerSize);
    for (int number = 1, first = 0; number <= blocks; ++number, first += perBlock) {
        // Clears the previous block's records, which would otherwise remain behind nulls and after
        // the last record.
        block.fill(0);
        const int records = std::min(perBlock, count - first);
        // The head of a block: the next block, the previous one, the size of its records less one.
        putLittleEndian(block, 0, number < blocks ? number + 1 : 0, 2);
        putLittleEndian(block, 2, number - 1, 2);
        // 15 records of 264 bytes give 3696, and a single record gives 0. Rounding up the block
        // count means that no block is without records.
        putLittleEndian(block, 4, (records - 1) * recordSize, 2);
        for (int i = 0; i < records; ++i)
            putRecord(encoder.get(), block.data() + 6 + i * recordSize, fields, row(first + i));
        if (file.write(block) != blockSize)
            throw std::runtime_error("cannot write the table");
    }
    // The header as pxlib keeps it for a table whose blocks are all full: the record count, the
    // next block to use, the blocks in the file, the first and the last one, and the most blocks.
    putLittleEndian(header, 0x06, static_cast<quint32>(count), 4);
    for (const int offset : {0x0A, 0x0C, 0x10, 0x3A})
        putLittleEndian(header, offset, static_cast<quint32>(blocks), 2);
    putLittleEndian(header, 0x0E, blocks > 0 ? 1 : 0, 2);
    file.seek(0);
    // Writes back no more than the header, so the blocks that now follow it stay as they are.
    file.write(header.left(headerSize));
}

void deleteRecords(const QString &path, int first, int count)
{
    Doc doc = newDoc();
    if (PX_open_file(doc.get(), QFile::encodeName(path).constData()) < 0)
        throw std::runtime_error("pxlib cannot open the table");
    // The index stays at first because the next record moves into the freed place: first 3 with
    // count 2 removes records 3 and 4.
    for (int i = 0; i < count; ++i) {
        if (PX_delete_record(doc.get(), first) < 0)
            throw std::runtime_error("pxlib cannot delete a record");
    }
}

// Changes the four-byte count and nothing else, so the header can be made to disagree with the
// blocks.
void setHeaderRecordCount(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || !file.seek(6))
        throw std::runtime_error("cannot open the table");
    const char bytes[4] = {static_cast<char>(count & 0xff), static_cast<char>((count >> 8) & 0xff),
                           static_cast<char>((count >> 16) & 0xff), static_cast<char>((count >> 24) & 0xff)};
    file.write(bytes, 4);
}

// Counts records from 0 within the first block. The offset is in bytes from the record's start:
// Kol of a stock record is at 4 + 240 = 244. Bytes longer than the field run on into the next one.
void overwriteField(const QString &path, int record, int fieldOffset, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the table");
    const QByteArray head = file.read(4);
    const int recordSize = static_cast<unsigned char>(head[0]) | (static_cast<unsigned char>(head[1]) << 8);
    const int headerSize = static_cast<unsigned char>(head[2]) | (static_cast<unsigned char>(head[3]) << 8);
    // The first data block follows the header; its records follow the block's six-byte head.
    if (!file.seek(headerSize + 6 + record * recordSize + fieldOffset) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the table");
}

void setFieldTypeAndLength(const QString &path, int field, int type, int length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the table");
    const QByteArray head = file.read(0x3A);
    // Tables of version 5 and later carry a second header part before the field list.
    const int fieldList = static_cast<unsigned char>(head[0x39]) >= 5 ? 0x78 : 0x58;
    // An entry is two bytes, type then length, so field 2 of a version 5 table is at 0x78 + 4 =
    // 0x7C. The record size in the header and the stored data stay as they were.
    const char entry[2] = {static_cast<char>(type), static_cast<char>(length)};
    if (!file.seek(fieldList + 2 * field) || file.write(entry, 2) != 2)
        throw std::runtime_error("cannot write the table");
}

// Blocks count from 1, so block 3 starts two block sizes after the header. The link is the first
// two bytes of a block's head; 0 ends the chain, and the number is not checked against the blocks
// in the file.
void setNextBlock(const QString &path, int block, int next)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open the table");
    const QByteArray head = file.read(6);
    const int headerSize = static_cast<unsigned char>(head[2]) | (static_cast<unsigned char>(head[3]) << 8);
    const int blockSize = static_cast<unsigned char>(head[5]) * 1024;
    const char link[2] = {static_cast<char>(next & 0xff), static_cast<char>((next >> 8) & 0xff)};
    if (!file.seek(headerSize + static_cast<qint64>(block - 1) * blockSize) || file.write(link, 2) != 2)
        throw std::runtime_error("cannot write the table");
}

// Works out the same figure as writeMany(), but from the sizes stored in the file.
int recordsPerBlock(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open the table");
    const QByteArray head = file.read(6);
    const int recordSize = static_cast<unsigned char>(head[0]) | (static_cast<unsigned char>(head[1]) << 8);
    const int blockSize = static_cast<unsigned char>(head[5]) * 1024;
    return (blockSize - 6) / recordSize;
}

} // namespace ParadoxFixture
