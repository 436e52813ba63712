/*
 * Decides how the fields of a Paradox table fill the columns of our tables, and turns the raw
 * bytes of one record into values ready to store. The four layout functions give the wanted
 * columns; map() pairs them with the table's fields by name and refuses a table that does not fit,
 * gathering every problem into one Failure. value() then relies on that mapping for each column of
 * each record, so map() comes first and its result belongs to the same table. Nothing is kept
 * between calls except the layouts, which are built once.
 */
#include "import/TableLayouts.h"

#include "import/ParadoxTable.h"
#include "storage/Failure.h"
#include "storage/Values.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace TableLayouts {

namespace {

constexpr Column goods[] = {{"Name", Kind::Text},    {"Grup", Kind::Text},  {"Podgroup", Kind::Text},
                            {"Artikul", Kind::Text}, {"Firma", Kind::Text}, {"Strana", Kind::Text}};

// The goods columns stand between the two lists, and the resulting order is the column numbering
// that map() and value() share. In stock() ID is column 0, the goods are 1 to 6 and Kol is 7.
std::vector<Column> withGoods(std::initializer_list<Column> before, std::initializer_list<Column> after)
{
    std::vector<Column> columns(before);
    columns.insert(columns.end(), std::begin(goods), std::end(goods));
    columns.insert(columns.end(), after);
    return columns;
}

// The field kinds whose values a column keeps without loss.
bool accepts(Kind kind, int type)
{
    using T = ParadoxTable::FieldType;
    // A kind may take a narrower field where nothing is lost: a 32-bit whole number fits a double
    // exactly, and a date becomes a moment at midnight. The reverse is refused, so a Number field
    // cannot fill a Key or Integer column. A type added here needs a branch in value() as well.
    switch (kind) {
    case Kind::Key:
    case Kind::Integer: return type == T::AutoIncrement || type == T::Long || type == T::Short;
    case Kind::Text: return type == T::Alpha;
    case Kind::Real: return type == T::Number || type == T::Currency || type == T::Long || type == T::Short;
    case Kind::Date: return type == T::Date;
    case Kind::DateTime: return type == T::Timestamp || type == T::Date;
    }
    return false;
}

QString expected(Kind kind)
{
    switch (kind) {
    case Kind::Key:
    case Kind::Integer: return QObject::tr("целое число");
    case Kind::Text: return QObject::tr("текст");
    case Kind::Real: return QObject::tr("число");
    case Kind::Date: return QObject::tr("дата");
    case Kind::DateTime: return QObject::tr("дата и время");
    }
    return {};
}

// Tells an empty field from a stored zero: with the sign bit inverted, a Short zero is the bytes
// 80 00, which are not all zero.
bool allZero(const char *bytes, int length)
{
    for (int i = 0; i < length; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Whole numbers are big-endian with the sign bit inverted, so that their bytes sort as the numbers do.
qint32 integer(const char *bytes, int length)
{
    // Unsigned bytes keep the shifts free of sign extension. For two bytes, 80 05 gives 5 and 7F
    // FF gives -1. Any length other than 2 is read as four bytes.
    const auto *b = reinterpret_cast<const unsigned char *>(bytes);
    if (length == 2)
        return static_cast<qint16>(static_cast<quint16>(((b[0] ^ 0x80) << 8) | b[1]));
    return static_cast<qint32>((static_cast<quint32>(b[0] ^ 0x80) << 24) | (static_cast<quint32>(b[1]) << 16)
                               | (static_cast<quint32>(b[2]) << 8) | b[3]);
}

// Numbers, money and timestamps are big-endian doubles; a positive one has its sign bit set, a
// negative one has all its bits inverted.
double real(const char *bytes)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits = (bits << 8) | static_cast<unsigned char>(bytes[i]);
    // 1.0 is stored as BF F0 and six zero bytes, and flipping the top bit gives back 3F F0. For
    // -1.0 the stored 40 0F FF... has its top bit clear, so inverting every bit gives BF F0 00...
    bits = (bits & (std::uint64_t(1) << 63)) ? bits ^ (std::uint64_t(1) << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

// Dates count days from 1 January of the year 1, which is day 1.
constexpr qint64 julianDayBeforeDayOne = 1721425;
constexpr double millisecondsPerDay = 86400000.0;

QDate date(qint64 days)
{
    // Day 730120 becomes Julian day 2451545, 1 January 2000. Years outside 1 to 9999 do not fit
    // the four-digit stored form and come back as an invalid date, which value() turns into a
    // Failure.
    const QDate result = QDate::fromJulianDay(days + julianDayBeforeDayOne);
    return result.isValid() && result.year() >= 1 && result.year() <= 9999 ? result : QDate();
}

} // namespace

const Layout &stock()
{
    // Static, because a Mapping keeps a pointer to its layout and that pointer must outlive the
    // call.
    static const Layout layout{
        "ZarvoBase.DB", "ZarvoBase",
        withGoods({{"ID", Kind::Key}}, {{"Kol", Kind::Real}, {"Price", Kind::Real}, {"Data", Kind::Date}})};
    return layout;
}

const Layout &invoiceHeaders()
{
    static const Layout layout{"Invoice1.DB",
                               "Invoice1",
                               {{"Code", Kind::Key},
                                {"Chislo", Kind::DateTime},
                                {"Sender", Kind::Text},
                                {"Recipien", Kind::Text},
                                {"Summa", Kind::Real}}};
    return layout;
}

const Layout &invoiceLines()
{
    // Sootv is Integer and not Key: an empty one is stored as NULL, while a record with an empty
    // ID ends the conversion.
    static const Layout layout{
        "Invoice2.DB", "Invoice2",
        withGoods({{"ID", Kind::Key}, {"Sootv", Kind::Integer}}, {{"Kol", Kind::Real}, {"Price", Kind::Real}})};
    return layout;
}

const Layout &working()
{
    static const Layout layout{"Temp.db", "Temp", withGoods({{"ID", Kind::Key}}, {{"Kol", Kind::Real}, {"Price", Kind::Real}})};
    return layout;
}

Mapping map(const ParadoxTable &table, const Layout &layout)
{
    Mapping mapping;
    // Only the address is kept, so a layout passed in must live as long as the mapping.
    mapping.layout = &layout;
    const auto &fields = table.fields();
    std::vector<bool> used(fields.size(), false);
    QStringList problems;
    for (const Column &column : layout.columns) {
        const QString name = QString::fromLatin1(column.name);
        int found = -1;
        for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
            // Case is ignored, and the last match wins. With two fields of the same name the
            // earlier one stays unused and is reported below.
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found < 0) {
            problems << QObject::tr("нет поля %1").arg(name);
        } else if (!accepts(column.kind, fields[found].type)) {
            problems << QObject::tr("поле %1 имеет тип %2, а нужен тип «%3»")
                            .arg(name, ParadoxTable::typeName(fields[found].type), expected(column.kind));
        }
        // A field of the wrong type counts as used too, so that it is reported once and not again
        // as a field nobody needs.
        if (found >= 0)
            used[found] = true;
        // The size before the push is the index of the current column.
        if (column.kind == Kind::Key)
            mapping.keyColumn = static_cast<int>(mapping.fieldOfColumn.size());
        // A missing field still adds its -1 to keep the list parallel to the columns. That entry
        // never reaches value(), because the problem it raised throws at the end.
        mapping.fieldOfColumn.push_back(found);
    }
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        if (!used[i])
            problems << QObject::tr("поле %1 не нужно программе, и его значения пропали бы").arg(fields[i].name);
    }
    if (!problems.isEmpty())
        throw Failure(QObject::tr("Таблица «%1» устроена не так, как таблица %2 прежней программы: %3.")
                          .arg(table.path(), QString::fromLatin1(layout.table), problems.join(QStringLiteral("; "))));
    return mapping;
}

QVariant value(const ParadoxTable &table, const Mapping &mapping, int column, const char *record)
{
    const Column &wanted = mapping.layout->columns[column];
    const ParadoxTable::Field &field = table.fields()[mapping.fieldOfColumn[column]];
    const char *bytes = record + field.offset;
    const auto refuse = [&](const QString &what) {
        // The key is read by calling value() again, which goes no deeper: a mapped key is a whole
        // number, and that branch never refuses. If the key itself is empty, the Failure about the
        // missing key is thrown instead of this one.
        const QVariant key = column == mapping.keyColumn ? QVariant() : value(table, mapping, mapping.keyColumn, record);
        return Failure(QObject::tr("В таблице «%1» в записи %2=%3 поле %4 %5.")
                           .arg(table.path(), QString::fromLatin1(mapping.layout->columns[mapping.keyColumn].name),
                                key.toString(), field.name, what));
    };
    // Must come before any decoding: four zero bytes would read as -2147483648, and eight as a
    // double that is not a number.
    if (allZero(bytes, field.length)) {
        if (wanted.kind == Kind::Key)
            throw Failure(QObject::tr("В таблице «%1» есть запись без ключа %2: файл повреждён.")
                              .arg(table.path(), QString::fromLatin1(wanted.name)));
        return QVariant();
    }
    using T = ParadoxTable::FieldType;
    switch (field.type) {
    case T::Alpha: {
        // A text that fills its whole field has no terminating zero, so the search stops at the
        // field's length.
        const int length = static_cast<int>(::strnlen(bytes, static_cast<size_t>(field.length)));
        QString text;
        // A text read from Windows-1251 fits our tables by itself; one of another code page is checked.
        if (!table.decodeText(bytes, length, &text) || (!table.textsAreWindows1251() && !Values::fitsWindows1251(text)))
            throw refuse(QObject::tr("содержит знаки, которых нет в кодировке Windows-1251"));
        return text;
    }
    case T::Short:
    case T::Long:
    case T::AutoIncrement: {
        const qint32 number = integer(bytes, field.length);
        return wanted.kind == Kind::Real ? QVariant(static_cast<double>(number)) : QVariant(number);
    }
    case T::Number:
    case T::Currency: {
        const double number = real(bytes);
        if (!std::isfinite(number))
            throw refuse(QObject::tr("содержит не число"));
        return number;
    }
    case T::Date: {
        const QDate day = date(integer(bytes, 4));
        if (!day.isValid())
            throw refuse(QObject::tr("содержит несуществующую дату"));
        // UTC has no skipped hours, so midnight exists on every day.
        return wanted.kind == Kind::DateTime ? Values::dateTimeToStored(QDateTime(day, QTime(0, 0), Qt::UTC))
                                             : Values::dateToStored(day);
    }
    case T::Timestamp: {
        const double milliseconds = real(bytes);
        // A count of 730120 days and 3661500 milliseconds gives day 730120 and, below, 3661
        // seconds: 1 January 2000, 01:01:01. Rounding down keeps the rest within the day for
        // negative values too.
        const double days = std::floor(milliseconds / millisecondsPerDay);
        // Far outside the calendar a count of days is no whole number the program can hold either.
        const QDate day = std::isfinite(days) && std::fabs(days) < 1e9 ? date(static_cast<qint64>(days)) : QDate();
        if (!day.isValid())
            throw refuse(QObject::tr("содержит несуществующий момент времени"));
        // The time within the day, whole seconds: the stored form has no fractions. The moment is
        // kept as written, with no time zone: one in the hour a clock skips stays as it is.
        const int seconds = static_cast<int>(std::floor((milliseconds - days * millisecondsPerDay) / 1000.0));
        return Values::dateTimeToStored(QDateTime(day, QTime(0, 0).addSecs(seconds), Qt::UTC));
    }
    // map() lets through only the types handled above, so this is reached only with a mapping that
    // does not belong to the table.
    default: break;
    }
    throw refuse(QObject::tr("имеет тип, который программа не читает"));
}

} // namespace TableLayouts
