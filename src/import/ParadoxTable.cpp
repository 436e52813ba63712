#include "import/ParadoxTable.h"

#include "platform/ErrorOutput.h"
#include "platform/FileLocks.h"
#include "platform/FileStreams.h"
#include "storage/Failure.h"

#include <QFileInfo>
#include <QObject>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

// pxlib's header declares its C functions without extern "C".
extern "C" {
#include <paradox.h>
}

namespace {

// The fixed part of the header, as far as it is read here.
constexpr int fixedHeaderSize = 0x58;
// Data files of version 4 and later carry a second header part before the field list.
constexpr int dataHeaderEnd = 0x78;
// The head of a data block: next block, previous block, and the size of its records less one record.
constexpr int blockHeadSize = 6;

int littleEndian16(const unsigned char *bytes)
{
    return bytes[0] | (bytes[1] << 8);
}

quint32 littleEndian32(const unsigned char *bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<quint32>(bytes[3]) << 24);
}

// The mark in place of a password in the first header part of a table whose password, if any, is
// kept in the second.
constexpr quint32 movedToDataHeader = 0xFF00FF00;

// The size of the header and its field list as they should be, or 0 when the bytes are no Paradox
// data table: a check of the header's own consistency, so that neither a file of another kind nor a
// truncated header ever reaches pxlib.
int checkedHeaderSize(QFile &file)
{
    if (!file.seek(0))
        return 0;
    const QByteArray start = file.read(fixedHeaderSize);
    if (start.size() < fixedHeaderSize)
        return 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(start.constData());
    const int recordSize = littleEndian16(bytes);
    const int headerSize = littleEndian16(bytes + 0x02);
    const int fileType = bytes[0x04];
    const int maxTableSize = bytes[0x05];
    const int fieldCount = littleEndian16(bytes + 0x21);
    const int version = bytes[0x39];
    // File types 0 and 2 are data tables with and without a primary key.
    if ((fileType != 0 && fileType != 2) || maxTableSize < 1 || maxTableSize > 32 || version < 3 || version > 15
        || recordSize == 0 || fieldCount == 0)
        return 0;
    const int fieldList = version >= 5 ? dataHeaderEnd : fixedHeaderSize;
    if (headerSize < fieldList + 2 * fieldCount || file.size() < headerSize || !file.seek(fieldList))
        return 0;
    const QByteArray list = file.read(2 * fieldCount);
    if (list.size() < 2 * fieldCount)
        return 0;
    int sum = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const int type = static_cast<unsigned char>(list[2 * i]);
        // A BCD field takes 17 bytes whatever its size says (that is its number of decimals).
        sum += type == ParadoxTable::Bcd ? 17 : static_cast<unsigned char>(list[2 * i + 1]);
    }
    return sum == recordSize ? headerSize : 0;
}

// The shortest and the longest length a field of the type has in the format. A text or a byte
// string takes 1 to 255 bytes; a memo or another kind kept outside the record its 10-byte
// reference and up to 240 bytes more; a kind the format does not name anything in the record.
std::pair<int, int> lengthsOf(int type, int recordSize)
{
    switch (type) {
    case ParadoxTable::Alpha:
    case ParadoxTable::Bytes: return {1, 255};
    case ParadoxTable::Logical: return {1, 1};
    case ParadoxTable::Short: return {2, 2};
    case ParadoxTable::Date:
    case ParadoxTable::Long:
    case ParadoxTable::Time:
    case ParadoxTable::AutoIncrement: return {4, 4};
    case ParadoxTable::Currency:
    case ParadoxTable::Number:
    case ParadoxTable::Timestamp: return {8, 8};
    case ParadoxTable::Bcd: return {17, 17};
    case ParadoxTable::Memo:
    case ParadoxTable::Binary:
    case ParadoxTable::FormattedMemo:
    case ParadoxTable::Ole:
    case ParadoxTable::Graphic: return {10, 250};
    default: break;
    }
    return {1, recordSize};
}

// What pxlib reports through its error handler, kept for the message of a failed open.
void collectError(pxdoc_t *, int, const char *message, void *data)
{
    static_cast<QStringList *>(data)->append(QString::fromLocal8Bit(message));
}

struct PxDocDeleter {
    void operator()(pxdoc_t *doc) const
    {
        PX_close(doc);
        PX_delete(doc);
    }
};

QString decoderName(int codePage)
{
    // Tables made by Windows programs carry their ANSI code page; 0 is a table that names none.
    if (codePage == 0 || codePage == 1251)
        return QStringLiteral("windows-1251");
    if (codePage == 866)
        return QStringLiteral("IBM866");
    if (codePage >= 1250 && codePage <= 1258)
        return QStringLiteral("windows-%1").arg(codePage);
    return QStringLiteral("cp%1").arg(codePage);
}

Failure damaged(const QString &path, const QString &detail)
{
    return Failure(QObject::tr("Файл «%1» повреждён или обрезан: %2.").arg(path, detail));
}

} // namespace

bool ParadoxTable::isParadoxTable(const QString &path)
{
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) && checkedHeaderSize(file) > 0;
}

QString ParadoxTable::typeName(int type)
{
    switch (type) {
    case Alpha: return QStringLiteral("Alpha");
    case Date: return QStringLiteral("Date");
    case Short: return QStringLiteral("Short");
    case Long: return QStringLiteral("Long Integer");
    case Currency: return QStringLiteral("Money");
    case Number: return QStringLiteral("Number");
    case Logical: return QStringLiteral("Logical");
    case Time: return QStringLiteral("Time");
    case Timestamp: return QStringLiteral("Timestamp");
    case AutoIncrement: return QStringLiteral("Autoincrement");
    case Memo: return QStringLiteral("Memo");
    case Binary: return QStringLiteral("Binary");
    case FormattedMemo: return QStringLiteral("Formatted Memo");
    case Ole: return QStringLiteral("OLE");
    case Graphic: return QStringLiteral("Graphic");
    case Bcd: return QStringLiteral("BCD");
    case Bytes: return QStringLiteral("Bytes");
    default: break;
    }
    return QStringLiteral("0x%1").arg(type, 2, 16, QLatin1Char('0'));
}

ParadoxTable::ParadoxTable(const QString &path) : m_path(path), m_file(path)
{
    if (!QFileInfo(path).isFile())
        throw Failure(QObject::tr("Не найден файл таблицы «%1».").arg(path));
    if (!m_file.open(QIODevice::ReadOnly))
        throw Failure(QObject::tr("Не удалось открыть файл «%1»: %2").arg(path, m_file.errorString()));
    if (FileLocks::heldByAnotherProgram(m_file))
        throw Failure(QObject::tr("Файл «%1» занят другой программой. Закройте её и повторите преобразование.").arg(path));
    openHeader();
}

ParadoxTable::~ParadoxTable() = default;

void ParadoxTable::openHeader()
{
    m_headerSize = checkedHeaderSize(m_file);
    if (m_headerSize == 0)
        throw Failure(QObject::tr("Файл «%1» не является таблицей Paradox или его заголовок повреждён.").arg(m_path));
    // What pxlib trusts when it opens the file is checked first: a password, with which it would
    // decrypt every block it reads (without end past the end of the file), and the chain of data
    // blocks, which it follows for ever when the chain runs in a circle.
    checkProtectionAndChain();

    // pxlib reads through a stream of its own on a second descriptor of the same file.
    const FileStreams::Stream stream = FileStreams::readerOf(m_file);
    if (!stream)
        throw Failure(QObject::tr("Не удалось открыть файл «%1».").arg(m_path));
    QStringList errors;
    std::unique_ptr<pxdoc_t, PxDocDeleter> doc(PX_new3(collectError, nullptr, nullptr, nullptr, &errors));
    if (!doc)
        throw Failure(QObject::tr("Не удалось открыть файл «%1»: не хватает памяти.").arg(m_path));
    // pxlib prints its own notes about the data blocks straight to the standard error while it
    // opens a file; the checks of this reader say the same in Russian, so those notes are held back.
    int opened = -1;
    ErrorOutput::runSilenced([&] { opened = PX_open_fp(doc.get(), stream.get()); });
    if (opened < 0)
        throw damaged(m_path, errors.isEmpty() ? QObject::tr("заголовок не читается") : errors.join(QStringLiteral("; ")));

    const pxhead_t *head = doc->px_head;
    m_recordCount = head->px_numrecords;
    m_autoIncrement = head->px_autoinc;
    m_codePage = head->px_doscodepage;
    if (m_recordCount < 0 || head->px_recordsize != m_recordSize)
        throw damaged(m_path, QObject::tr("заголовок противоречив"));

    int offset = 0;
    for (int i = 0; i < head->px_numfields; ++i) {
        const pxfield_t &field = head->px_fields[i];
        m_fields.push_back({QString::fromLatin1(field.px_fname), field.px_ftype, field.px_flen, offset});
        offset += field.px_flen;
    }
    if (offset != m_recordSize)
        throw damaged(m_path, QObject::tr("длины полей не сходятся с длиной записи"));
    checkFields();

    m_decoder = QStringDecoder(decoderName(m_codePage).toLatin1().constData());
    if (!m_decoder.isValid())
        throw Failure(QObject::tr("Таблица «%1» записана в кодовой странице %2, которую программа не знает.")
                          .arg(m_path, QString::number(m_codePage)));
}

void ParadoxTable::checkProtectionAndChain()
{
    if (!m_file.seek(0))
        throw damaged(m_path, QObject::tr("заголовок не читается"));
    const QByteArray start = m_file.read(dataHeaderEnd);
    if (start.size() < fixedHeaderSize)
        throw damaged(m_path, QObject::tr("заголовок не читается"));
    const auto *bytes = reinterpret_cast<const unsigned char *>(start.constData());

    // The password's mark, in the first header part, or from version 5 on a sign that it is in
    // the second.
    const quint32 protection = littleEndian32(bytes + 0x25);
    if (protection == movedToDataHeader && (bytes[0x39] < 5 || start.size() < dataHeaderEnd))
        throw damaged(m_path, QObject::tr("заголовок противоречив"));
    if ((protection == movedToDataHeader ? littleEndian32(bytes + 0x5C) : protection) != 0)
        throw Failure(QObject::tr("Таблица «%1» защищена паролем. Снимите пароль в прежней программе и повторите преобразование.")
                          .arg(m_path));

    m_recordSize = littleEndian16(bytes);
    m_blockSize = bytes[0x05] * 0x400;
    m_fileBlocks = littleEndian16(bytes + 0x0C);
    const int firstBlock = littleEndian16(bytes + 0x0E);
    if (m_recordSize > m_blockSize - blockHeadSize)
        throw damaged(m_path, QObject::tr("заголовок противоречив"));
    if (m_headerSize + static_cast<qint64>(m_fileBlocks) * m_blockSize > m_file.size())
        throw damaged(m_path, QObject::tr("в файле меньше блоков данных, чем указано в заголовке"));

    // The chain can only be as long as the header says, and every block of it lies in the file;
    // pxlib starts at the first block the header gives even when it counts no blocks.
    const qint64 blocksInFile = (m_file.size() - m_headerSize) / m_blockSize;
    unsigned char head[2];
    for (int number = firstBlock; number != 0;) {
        if (static_cast<int>(m_chain.size()) >= m_fileBlocks || number > blocksInFile)
            throw damaged(m_path, QObject::tr("цепочка блоков данных нарушена (блок %1)").arg(number));
        m_chain.push_back(number);
        if (!m_file.seek(m_headerSize + static_cast<qint64>(number - 1) * m_blockSize)
            || m_file.read(reinterpret_cast<char *>(head), sizeof head) != sizeof head)
            throw damaged(m_path, QObject::tr("блок данных %1 не читается").arg(number));
        number = littleEndian16(head);
    }
}

void ParadoxTable::checkFields() const
{
    for (const Field &field : m_fields) {
        const auto [shortest, longest] = lengthsOf(field.type, m_recordSize);
        if (field.length < shortest || field.length > longest) {
            const QString lengths = shortest == longest
                                        ? QString::number(shortest)
                                        : QObject::tr("от %1 до %2").arg(QString::number(shortest), QString::number(longest));
            throw damaged(m_path, QObject::tr("поле %1 типа %2 длиной %3 байт, а у полей этого типа длина %4")
                                      .arg(field.name, typeName(field.type), QString::number(field.length), lengths));
        }
        if (field.offset + field.length > m_recordSize)
            throw damaged(m_path, QObject::tr("поле %1 выходит за конец записи").arg(field.name));
    }
}

bool ParadoxTable::decodeText(const char *bytes, int length, QString *text) const
{
    *text = m_decoder.decode(QByteArrayView(bytes, length));
    if (m_decoder.hasError()) {
        m_decoder.resetState();
        return false;
    }
    // The code pages of these tables give no byte the meaning of a control of U+0080 to U+009F;
    // a decoder hands one out for a byte left undefined (0x98 in Windows-1251).
    return std::none_of(text->cbegin(), text->cend(), [](QChar c) { return c.unicode() >= 0x80 && c.unicode() <= 0x9f; });
}

void ParadoxTable::read(const std::function<bool(const char *record)> &take) const
{
    const int capacity = (m_blockSize - blockHeadSize) / m_recordSize;
    QByteArray block(m_blockSize, Qt::Uninitialized);
    qint64 counted = 0;
    for (const int number : m_chain) {
        if (!m_file.seek(m_headerSize + static_cast<qint64>(number - 1) * m_blockSize)
            || m_file.read(block.data(), m_blockSize) != m_blockSize)
            throw damaged(m_path, QObject::tr("блок данных %1 не читается").arg(number));
        const auto *head = reinterpret_cast<const unsigned char *>(block.constData());
        // The size of the records after the first: minus one record in a block left empty.
        const int extra = static_cast<qint16>(littleEndian16(head + 4));
        if (extra < -m_recordSize || (extra + m_recordSize) % m_recordSize != 0
            || (extra + m_recordSize) / m_recordSize > capacity)
            throw damaged(m_path, QObject::tr("блок данных %1 указывает неверную длину").arg(number));
        const int records = (extra + m_recordSize) / m_recordSize;
        for (int i = 0; i < records; ++i) {
            if (!take(block.constData() + blockHeadSize + i * m_recordSize))
                return;
        }
        counted += records;
    }
    if (counted != m_recordCount)
        throw Failure(QObject::tr("В таблице «%1» по заголовку %2 записей, а в блоках данных — %3: файл повреждён.")
                          .arg(m_path, QString::number(m_recordCount), QString::number(counted)));
}
