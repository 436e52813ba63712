#pragma once

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <functional>
#include <vector>

// One Paradox data file (.DB) of the earlier program, opened for reading only. pxlib reads its
// header and field list; the records are read here, block by block along the chain of data
// blocks, because pxlib counts a block emptied by deletions as full of records and then hands out
// stale bytes. Memo files (.MB) are never opened: the tables of the earlier program have no memo
// fields. Every failure is a Failure whose Russian message names the file.
class ParadoxTable {
public:
    // The field kinds of the format.
    enum FieldType : int {
        Alpha = 0x01,
        Date = 0x02,
        Short = 0x03,
        Long = 0x04,
        Currency = 0x05,
        Number = 0x06,
        Logical = 0x09,
        Memo = 0x0C,
        Binary = 0x0D,
        FormattedMemo = 0x0E,
        Ole = 0x0F,
        Graphic = 0x10,
        Time = 0x14,
        Timestamp = 0x15,
        AutoIncrement = 0x16,
        Bcd = 0x17,
        Bytes = 0x18,
    };
    struct Field {
        QString name;
        int type = 0;
        int length = 0;
        int offset = 0; // from the start of the record
    };

    // Whether the file's header says that it is a Paradox data table, whatever its name; false for
    // a missing or unreadable file, a short one, or a file of another kind (an SQLite table file).
    static bool isParadoxTable(const QString &path);
    // The name of a field type for messages ("Alpha", "Number").
    static QString typeName(int type);

    explicit ParadoxTable(const QString &path);
    ~ParadoxTable();
    ParadoxTable(const ParadoxTable &) = delete;
    ParadoxTable &operator=(const ParadoxTable &) = delete;

    const QString &path() const { return m_path; }
    const std::vector<Field> &fields() const { return m_fields; }
    int recordSize() const { return m_recordSize; }
    // The number of records the header gives; read() checks the data blocks against it.
    qint64 recordCount() const { return m_recordCount; }
    // The auto-increment counter of the header (0 when the table never kept one).
    qint64 autoIncrement() const { return m_autoIncrement; }
    int codePage() const { return m_codePage; }
    bool textsAreWindows1251() const { return m_codePage == 0 || m_codePage == 1251; }

    // The texts of the table in Unicode; false when the bytes have no meaning in its code page
    // (also a byte the code page leaves undefined, which a decoder would pass on as a control).
    bool decodeText(const char *bytes, int length, QString *text) const;

    // Hands every record, as its raw bytes, to take, in the order of the data blocks; take returns
    // false to stop. Ends with a Failure when the file is damaged or truncated, or when the records
    // in the blocks are not as many as the header says.
    void read(const std::function<bool(const char *record)> &take) const;

private:
    void openHeader();
    void checkProtectionAndChain();
    void checkFields() const;

    QString m_path;
    mutable QFile m_file;
    std::vector<Field> m_fields;
    int m_recordSize = 0;
    int m_headerSize = 0;
    int m_blockSize = 0;
    int m_fileBlocks = 0;
    // The data blocks in the order of their chain, checked before pxlib walks it.
    std::vector<int> m_chain;
    qint64 m_recordCount = 0;
    qint64 m_autoIncrement = 0;
    int m_codePage = 0;
    mutable QStringDecoder m_decoder;
};
