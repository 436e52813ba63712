#include "storage/TextFunctions.h"

#include "storage/Failure.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QVarLengthArray>
#include <QVariant>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- letter case ----

using Bytes = QVarLengthArray<char, 1024>;

// Folds UTF-8 text. Latin and the Cyrillic letters of the tables' repertoire are folded here, byte
// by byte; a text with any other letter is folded whole by Qt's Unicode rules, which agree with
// these for the letters folded here.
void foldUtf8(const char *text, qsizetype size, Bytes &folded)
{
    folded.clear();
    folded.reserve(size);
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            folded.append(char(lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead));
            continue;
        }
        const unsigned char next = i + 1 < size ? bytes[i + 1] : 0;
        if (lead == 0xD0 && next >= 0x80 && next <= 0xBF) {
            // U+0400..U+043F: Ѐ..Џ fold to ѐ..џ (U+0450..), А..Я to а..я (U+0430..), а..п stay.
            const char32_t c = 0x400 + (next - 0x80);
            const char32_t lower = c < 0x410 ? c + 0x50 : c < 0x430 ? c + 0x20 : c;
            folded.append(char(0xC0 | (lower >> 6)));
            folded.append(char(0x80 | (lower & 0x3F)));
            ++i;
            continue;
        }
        if ((lead == 0xD1 && next >= 0x80 && next <= 0x9F) || (lead == 0xD2 && (next == 0x90 || next == 0x91))) {
            // р..я and ѐ..џ stay; Ґ folds to ґ.
            folded.append(char(lead));
            folded.append(char(lead == 0xD2 ? 0x91 : next));
            ++i;
            continue;
        }
        const QByteArray whole = QString::fromUtf8(text, size).toCaseFolded().toUtf8();
        folded.clear();
        folded.append(whole.constData(), whole.size());
        return;
    }
}

// ---- dictionary order ----

// A character's place in the order, level by level, as small ranks: the first level tells letters
// apart (е and ё, Е and е are equal there), the second accents within one letter (е before ё), the
// third letter case within that (е before Е).
struct Weights {
    quint8 primary = 0; // 0: the character is ignored (control characters, the soft hyphen)
    quint8 secondary = 0;
    quint8 tertiary = 0;
    bool known = false;
};

// The first-level byte of a character outside the tables' repertoire: such characters sort after
// all others, by code point (three more bytes).
constexpr quint8 beyondRepertoire = 0xFF;

// The ranks of every character the tables can hold (Windows-1251), taken from ICU's Russian
// collation once. A key made from them orders texts of those characters as that collation does
// (compared level by level), at a fraction of the cost of ICU's own sort keys, which matters when
// 100,000 rows are sorted by a key computed for each.
class DictionaryOrder {
public:
    DictionaryOrder()
    {
        QStringDecoder decoder("windows-1251", QStringConverter::Flag::Stateless);
        if (!decoder.isValid())
            throw Failure(QObject::tr("Не найдена кодировка Windows-1251 для русского порядка сортировки."));
        std::vector<char16_t> characters;
        for (int byte = 0; byte < 256; ++byte) {
            const char one = char(byte);
            const QString decoded = decoder.decode(QByteArrayView(&one, 1));
            if (decoded.size() == 1 && decoded.at(0) != QChar::ReplacementCharacter)
                characters.push_back(decoded.at(0).unicode());
        }

        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<UCollator, void (*)(UCollator *)> collator(ucol_open("ru", &status), ucol_close);
        if (U_FAILURE(status))
            throw Failure(QObject::tr("Не удалось подготовить русский порядок сортировки: %1.")
                              .arg(QString::fromLatin1(u_errorName(status))));
        const auto compare = [&collator](UCollationStrength strength, char16_t a, char16_t b) {
            ucol_setStrength(collator.get(), strength);
            const UChar left = a;
            const UChar right = b;
            return ucol_strcoll(collator.get(), &left, 1, &right, 1);
        };
        const auto ignored = [&collator](char16_t c) {
            ucol_setStrength(collator.get(), UCOL_PRIMARY);
            const UChar one = c;
            return ucol_strcoll(collator.get(), &one, 1, nullptr, 0) == UCOL_EQUAL;
        };

        std::vector<char16_t> ordered;
        for (const char16_t c : characters) {
            if (ignored(c))
                at(c) = Weights{0, 0, 0, true};
            else
                ordered.push_back(c);
        }
        std::stable_sort(ordered.begin(), ordered.end(),
                         [&compare](char16_t a, char16_t b) { return compare(UCOL_TERTIARY, a, b) == UCOL_LESS; });
        Weights rank{1, 1, 1, true};
        for (std::size_t i = 0; i < ordered.size(); ++i) {
            if (i > 0) {
                const char16_t before = ordered[i - 1];
                if (compare(UCOL_PRIMARY, before, ordered[i]) != UCOL_EQUAL)
                    rank = Weights{quint8(rank.primary + 1), 1, 1, true};
                else if (compare(UCOL_SECONDARY, before, ordered[i]) != UCOL_EQUAL)
                    rank = Weights{rank.primary, quint8(rank.secondary + 1), 1, true};
                else if (compare(UCOL_TERTIARY, before, ordered[i]) != UCOL_EQUAL)
                    ++rank.tertiary;
            }
            if (rank.primary >= beyondRepertoire)
                throw Failure(QObject::tr("Русский порядок сортировки не уложился в свою таблицу."));
            at(ordered[i]) = rank;
        }
        for (char32_t c = 0; c < m_near.size(); ++c) {
            if (const auto &page = m_pages[c >> 8])
                m_near[c] = (*page)[c & 0xFF];
        }
    }

    // The weights of a character; none for one outside the repertoire.
    const Weights *find(char32_t c) const
    {
        if (c < m_near.size())
            return m_near[c].known ? &m_near[c] : nullptr;
        if (c > 0xFFFF)
            return nullptr;
        const auto &page = m_pages[c >> 8];
        if (!page || !(*page)[c & 0xFF].known)
            return nullptr;
        return &(*page)[c & 0xFF];
    }

private:
    using Page = std::array<Weights, 256>;

    Weights &at(char16_t c)
    {
        auto &page = m_pages[c >> 8];
        if (!page)
            page = std::make_unique<Page>();
        return (*page)[c & 0xFF];
    }

    std::array<std::unique_ptr<Page>, 256> m_pages;
    std::array<Weights, 0x800> m_near{}; // Latin and Cyrillic at hand, copied from the pages
};

const DictionaryOrder &dictionaryOrder()
{
    static const DictionaryOrder order;
    return order;
}

// The next code point of UTF-8 text; a malformed sequence reads as U+FFFD, one byte long.
// Latin and Cyrillic, one and two bytes long, take the short way.
inline char32_t nextCodePoint(const unsigned char *bytes, qsizetype size, qsizetype &at)
{
    const unsigned char lead = bytes[at++];
    if (lead < 0x80)
        return lead;
    if (lead >= 0xC2 && lead < 0xE0 && at < size && (bytes[at] & 0xC0) == 0x80)
        return (char32_t(lead & 0x1F) << 6) | (bytes[at++] & 0x3F);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 0;
    if (length == 0 || at + length - 1 > size)
        return 0xFFFD;
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char continuation = bytes[at + k - 1];
        if ((continuation & 0xC0) != 0x80)
            return 0xFFFD;
        c = (c << 6) | (continuation & 0x3F);
    }
    at += length - 1;
    return c;
}

// The room a key of UTF-8 text of `size` bytes may need: up to four first-level bytes, one second-
// and one third-level byte for each byte of text, and two separators.
constexpr qsizetype keyRoom(qsizetype size)
{
    return 6 * size + 2;
}

// Writes the key into `key` (keyRoom(size) bytes) and returns its length: the first-level ranks of
// the characters, a zero byte, the second-level ranks, a zero byte, the third-level ranks.
// Compared byte by byte it compares two texts level by level. The lowest rank (1) at the end of the
// second and third levels is left out, as it changes no order: those levels are compared only
// between texts of equally many characters.
qsizetype sortKeyUtf8(const DictionaryOrder &order, const char *text, qsizetype size, char *key)
{
    char *primary = key;
    char *const secondary = key + 4 * size + 2; // moved in place behind the first level at the end
    char *const tertiary = secondary + size;
    qsizetype characters = 0;
    qsizetype secondaryEnd = 0;
    qsizetype tertiaryEnd = 0;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (qsizetype at = 0; at < size;) {
        const char32_t c = nextCodePoint(bytes, size, at);
        const Weights *found = order.find(c);
        const Weights weights = found ? *found : Weights{beyondRepertoire, 1, 1, false};
        if (weights.primary == 0)
            continue;
        *primary++ = char(weights.primary);
        if (!found) {
            *primary++ = char(c >> 16);
            *primary++ = char((c >> 8) & 0xFF);
            *primary++ = char(c & 0xFF);
        }
        secondary[characters] = char(weights.secondary);
        tertiary[characters] = char(weights.tertiary);
        ++characters;
        if (weights.secondary != 1)
            secondaryEnd = characters;
        if (weights.tertiary != 1)
            tertiaryEnd = characters;
    }
    *primary++ = char(0);
    primary = std::copy_n(secondary, secondaryEnd, primary);
    *primary++ = char(0);
    primary = std::copy_n(tertiary, tertiaryEnd, primary);
    return primary - key;
}

// The next character of UTF-8 text that the order does not ignore, with its weights; false at the
// end of the text. A character outside the repertoire has the weights of one and its code point.
inline bool nextWeighted(const DictionaryOrder &order, const unsigned char *bytes, qsizetype size, qsizetype &at,
                         Weights &weights, char32_t &c)
{
    while (at < size) {
        c = nextCodePoint(bytes, size, at);
        const Weights *found = order.find(c);
        weights = found ? *found : Weights{beyondRepertoire, 1, 1, false};
        if (weights.primary != 0)
            return true;
    }
    return false;
}

// Compares two UTF-8 texts as their keys compare (sortKeyUtf8), without making the keys: level by
// level, each level ending at the first character that differs there. The part both texts begin
// with weighs alike on every level, so the comparison starts behind it.
int compareUtf8(const DictionaryOrder &order, const unsigned char *a, qsizetype sizeA, const unsigned char *b, qsizetype sizeB)
{
    qsizetype common = 0;
    const qsizetype shorter = std::min(sizeA, sizeB);
    while (common < shorter && a[common] == b[common])
        ++common;
    if (common == sizeA && common == sizeB)
        return 0;
    // Back to the start of the character the texts differ in.
    while (common > 0 && ((common < sizeA && (a[common] & 0xC0) == 0x80) || (common < sizeB && (b[common] & 0xC0) == 0x80)))
        --common;
    a += common;
    b += common;
    sizeA -= common;
    sizeB -= common;

    for (int level = 0; level < 3; ++level) {
        qsizetype atA = 0;
        qsizetype atB = 0;
        for (;;) {
            Weights left;
            Weights right;
            char32_t leftCode = 0;
            char32_t rightCode = 0;
            const bool moreA = nextWeighted(order, a, sizeA, atA, left, leftCode);
            const bool moreB = nextWeighted(order, b, sizeB, atB, right, rightCode);
            if (!moreA || !moreB) {
                if (moreA != moreB)
                    return moreA ? 1 : -1;
                break;
            }
            int difference = 0;
            if (level == 0) {
                difference = int(left.primary) - int(right.primary);
                if (difference == 0 && !left.known)
                    difference = leftCode < rightCode ? -1 : leftCode > rightCode ? 1 : 0;
            } else {
                difference = level == 1 ? int(left.secondary) - int(right.secondary) : int(left.tertiary) - int(right.tertiary);
            }
            if (difference != 0)
                return difference;
        }
    }
    return 0;
}

// ---- the functions of the connection ----

// The folded text of a function argument.
std::string foldedArgument(sqlite3_value *value)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    Bytes folded;
    foldUtf8(text ? text : "", sqlite3_value_bytes(value), folded);
    return std::string(folded.constData(), std::size_t(folded.size()));
}

void containsFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The part is the same for every row of a statement: folded once, it is kept with the statement.
    const auto *part = static_cast<const std::string *>(sqlite3_get_auxdata(context, 1));
    std::unique_ptr<std::string> foldedPart;
    if (!part) {
        foldedPart = std::make_unique<std::string>(foldedArgument(arguments[1]));
        part = foldedPart.get();
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(arguments[0]));
    Bytes folded;
    foldUtf8(text ? text : "", sqlite3_value_bytes(arguments[0]), folded);
    const bool holds = std::string_view(folded.constData(), std::size_t(folded.size())).find(*part) != std::string_view::npos;
    sqlite3_result_int(context, holds ? 1 : 0);
    if (foldedPart)
        sqlite3_set_auxdata(context, 1, foldedPart.release(), [](void *kept) { delete static_cast<std::string *>(kept); });
}

int compareCollation(void *order, int sizeA, const void *a, int sizeB, const void *b)
{
    return compareUtf8(*static_cast<const DictionaryOrder *>(order), static_cast<const unsigned char *>(a), sizeA,
                       static_cast<const unsigned char *>(b), sizeB);
}

void sortKeyFunction(sqlite3_context *context, int, sqlite3_value **arguments)
{
    sqlite3_value *value = arguments[0];
    if (sqlite3_value_type(value) != SQLITE_TEXT) {
        sqlite3_result_value(context, value);
        return;
    }
    const auto *order = static_cast<const DictionaryOrder *>(sqlite3_user_data(context));
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    const int size = sqlite3_value_bytes(value);
    QVarLengthArray<char, keyRoom(1024)> key(keyRoom(size));
    const qsizetype length = sortKeyUtf8(*order, text ? text : "", size, key.data());
    sqlite3_result_blob(context, key.constData(), int(length), SQLITE_TRANSIENT);
}

// ---- values in the order of the lists ----

// One value of a column as the engine holds it.
struct HeldValue {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    std::string bytes; // of a text or a BLOB
};

HeldValue heldValue(sqlite3_value *value)
{
    HeldValue held;
    held.type = sqlite3_value_type(value);
    if (held.type == SQLITE_INTEGER)
        held.integer = sqlite3_value_int64(value);
    else if (held.type == SQLITE_FLOAT)
        held.real = sqlite3_value_double(value);
    else if (held.type == SQLITE_TEXT || held.type == SQLITE_BLOB) {
        const void *data =
            held.type == SQLITE_TEXT ? static_cast<const void *>(sqlite3_value_text(value)) : sqlite3_value_blob(value);
        held.bytes.assign(static_cast<const char *>(data ? data : ""), std::size_t(sqlite3_value_bytes(value)));
    }
    return held;
}

// Compares two values as an ORDER BY with the collation does: no value first, then numbers by
// their worth, texts in dictionary order, BLOBs by their bytes.
int compareHeld(const DictionaryOrder &order, const HeldValue &a, const HeldValue &b)
{
    const auto rank = [](int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1; };
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    switch (rank(a.type)) {
    case 0: return 0;
    case 1: {
        if (a.type == SQLITE_INTEGER && b.type == SQLITE_INTEGER)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const double left = a.type == SQLITE_INTEGER ? double(a.integer) : a.real;
        const double right = b.type == SQLITE_INTEGER ? double(b.integer) : b.real;
        return left < right ? -1 : left > right ? 1 : 0;
    }
    case 2:
        return compareUtf8(order, reinterpret_cast<const unsigned char *>(a.bytes.data()), qsizetype(a.bytes.size()),
                           reinterpret_cast<const unsigned char *>(b.bytes.data()), qsizetype(b.bytes.size()));
    default: return a.bytes.compare(b.bytes) < 0 ? -1 : a.bytes == b.bytes ? 0 : 1;
    }
}

// zarvo_value_list(value): the values of a group, kept for zarvo_ranked. The list is the BLOB of
// the values one after another: each its type's byte, its eight bytes' length and its bytes.
void valueListStep(sqlite3_context *context, int, sqlite3_value **arguments)
{
    auto **list = static_cast<std::string **>(sqlite3_aggregate_context(context, sizeof(std::string *)));
    if (!list)
        return sqlite3_result_error_nomem(context);
    if (!*list)
        *list = new std::string;
    const HeldValue held = heldValue(arguments[0]);
    std::string bytes = held.bytes;
    if (held.type == SQLITE_INTEGER)
        bytes.assign(reinterpret_cast<const char *>(&held.integer), sizeof held.integer);
    else if (held.type == SQLITE_FLOAT)
        bytes.assign(reinterpret_cast<const char *>(&held.real), sizeof held.real);
    const quint64 length = bytes.size();
    (*list)->push_back(char(held.type));
    (*list)->append(reinterpret_cast<const char *>(&length), sizeof length);
    (*list)->append(bytes);
}

void valueListFinal(sqlite3_context *context)
{
    auto **list = static_cast<std::string **>(sqlite3_aggregate_context(context, 0));
    const std::unique_ptr<std::string> kept(list ? *list : nullptr);
    if (!kept)
        return sqlite3_result_zeroblob(context, 0);
    sqlite3_result_blob64(context, kept->data(), kept->size(), SQLITE_TRANSIENT);
}

std::vector<HeldValue> valuesOfList(const unsigned char *list, std::size_t size)
{
    std::vector<HeldValue> values;
    std::size_t at = 0;
    while (at + 1 + sizeof(quint64) <= size) {
        HeldValue held;
        held.type = list[at++];
        quint64 length = 0;
        std::memcpy(&length, list + at, sizeof length);
        at += sizeof length;
        if (length > size - at)
            break;
        if (held.type == SQLITE_INTEGER && length == sizeof held.integer)
            std::memcpy(&held.integer, list + at, sizeof held.integer);
        else if (held.type == SQLITE_FLOAT && length == sizeof held.real)
            std::memcpy(&held.real, list + at, sizeof held.real);
        else
            held.bytes.assign(reinterpret_cast<const char *>(list + at), length);
        at += length;
        values.push_back(std::move(held));
    }
    return values;
}

// zarvo_ranked(list): a table of the values of a zarvo_value_list, each with its rank in the order
// of the lists (equal values, as the collation says, share one), given in the order of the ranks
// when a statement asks for it. Joined on the values to a column with an index, it lets the engine
// walk the rows value by value in dictionary order instead of sorting them all.
enum RankedColumn { RankedValueColumn, RankedRankColumn, RankedListColumn };

struct RankedTable {
    sqlite3_vtab base{};
    const DictionaryOrder *order = nullptr;
};

struct RankedCursor {
    sqlite3_vtab_cursor base{};
    std::vector<std::pair<HeldValue, sqlite3_int64>> rows; // value and rank, in the order asked for
    std::size_t at = 0;
};

int rankedConnect(sqlite3 *database, void *order, int, const char *const *, sqlite3_vtab **table, char **)
{
    const int declared = sqlite3_declare_vtab(database, "CREATE TABLE x(zarvo_value, zarvo_rank, zarvo_list HIDDEN)");
    if (declared != SQLITE_OK)
        return declared;
    auto made = std::make_unique<RankedTable>();
    made->order = static_cast<const DictionaryOrder *>(order);
    *table = &made.release()->base;
    return SQLITE_OK;
}

int rankedDisconnect(sqlite3_vtab *table)
{
    delete reinterpret_cast<RankedTable *>(table);
    return SQLITE_OK;
}

int rankedBestIndex(sqlite3_vtab *, sqlite3_index_info *info)
{
    int list = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto &constraint = info->aConstraint[i];
        if (constraint.iColumn == RankedListColumn && constraint.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            if (!constraint.usable)
                return SQLITE_CONSTRAINT;
            list = i;
        }
    }
    if (list < 0)
        return SQLITE_CONSTRAINT;
    info->aConstraintUsage[list].argvIndex = 1;
    info->aConstraintUsage[list].omit = 1;
    info->idxNum = 0;
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == RankedRankColumn) {
        info->orderByConsumed = 1;
        info->idxNum = info->aOrderBy[0].desc ? 1 : 0;
    }
    info->estimatedCost = 10;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int rankedOpen(sqlite3_vtab *, sqlite3_vtab_cursor **cursor)
{
    *cursor = &(new RankedCursor)->base;
    return SQLITE_OK;
}

int rankedClose(sqlite3_vtab_cursor *cursor)
{
    delete reinterpret_cast<RankedCursor *>(cursor);
    return SQLITE_OK;
}

int rankedFilter(sqlite3_vtab_cursor *base, int descending, const char *, int arguments, sqlite3_value **values)
{
    auto *cursor = reinterpret_cast<RankedCursor *>(base);
    const DictionaryOrder &order = *reinterpret_cast<RankedTable *>(base->pVtab)->order;
    cursor->rows.clear();
    cursor->at = 0;
    if (arguments < 1 || sqlite3_value_type(values[0]) != SQLITE_BLOB)
        return SQLITE_OK;
    std::vector<HeldValue> held = valuesOfList(static_cast<const unsigned char *>(sqlite3_value_blob(values[0])),
                                               std::size_t(sqlite3_value_bytes(values[0])));
    std::stable_sort(held.begin(), held.end(),
                     [&order](const HeldValue &a, const HeldValue &b) { return compareHeld(order, a, b) < 0; });
    sqlite3_int64 rank = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        if (i > 0 && compareHeld(order, held[i - 1], held[i]) != 0)
            ++rank;
        cursor->rows.emplace_back(std::move(held[i]), rank);
    }
    if (descending)
        std::reverse(cursor->rows.begin(), cursor->rows.end());
    return SQLITE_OK;
}

int rankedNext(sqlite3_vtab_cursor *cursor)
{
    ++reinterpret_cast<RankedCursor *>(cursor)->at;
    return SQLITE_OK;
}

int rankedEof(sqlite3_vtab_cursor *base)
{
    const auto *cursor = reinterpret_cast<RankedCursor *>(base);
    return cursor->at >= cursor->rows.size() ? 1 : 0;
}

int rankedColumn(sqlite3_vtab_cursor *base, sqlite3_context *context, int column)
{
    const auto *cursor = reinterpret_cast<RankedCursor *>(base);
    const auto &[value, rank] = cursor->rows.at(cursor->at);
    if (column == RankedRankColumn) {
        sqlite3_result_int64(context, rank);
    } else if (column == RankedValueColumn) {
        switch (value.type) {
        case SQLITE_INTEGER: sqlite3_result_int64(context, value.integer); break;
        case SQLITE_FLOAT: sqlite3_result_double(context, value.real); break;
        case SQLITE_TEXT:
            sqlite3_result_text64(context, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case SQLITE_BLOB: sqlite3_result_blob64(context, value.bytes.data(), value.bytes.size(), SQLITE_TRANSIENT); break;
        default: sqlite3_result_null(context); break;
        }
    } else {
        sqlite3_result_null(context);
    }
    return SQLITE_OK;
}

int rankedRowid(sqlite3_vtab_cursor *cursor, sqlite3_int64 *rowid)
{
    *rowid = sqlite3_int64(reinterpret_cast<RankedCursor *>(cursor)->at);
    return SQLITE_OK;
}

const sqlite3_module &rankedModule()
{
    static const sqlite3_module module = [] {
        sqlite3_module made{};
        made.xConnect = rankedConnect; // no xCreate: the table exists by its name alone, in no file
        made.xBestIndex = rankedBestIndex;
        made.xDisconnect = rankedDisconnect;
        made.xOpen = rankedOpen;
        made.xClose = rankedClose;
        made.xFilter = rankedFilter;
        made.xNext = rankedNext;
        made.xEof = rankedEof;
        made.xColumn = rankedColumn;
        made.xRowid = rankedRowid;
        return made;
    }();
    return module;
}

} // namespace

namespace TextFunctions {

void registerOn(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Failure(QObject::tr("Соединение с базой данных не допускает русского сравнения текстов."));
    sqlite3 *database = *static_cast<sqlite3 *const *>(handle.constData());
    if (!database)
        throw Failure(QObject::tr("Нет соединения с базой данных."));
    const DictionaryOrder &order = dictionaryOrder();
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    const struct {
        const char *name;
        int arguments;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
        void *data;
    } functions[] = {{containsName, 2, containsFunction, nullptr},
                     {sortKeyName, 1, sortKeyFunction, const_cast<DictionaryOrder *>(&order)}};
    for (const auto &function : functions) {
        if (sqlite3_create_function_v2(database, function.name, function.arguments, flags, function.data, function.function,
                                       nullptr, nullptr, nullptr)
            != SQLITE_OK)
            throw Failure(QObject::tr("Не удалось подготовить функцию %1 базы данных: %2")
                              .arg(QString::fromLatin1(function.name), QString::fromUtf8(sqlite3_errmsg(database))));
    }
    if (sqlite3_create_function_v2(database, valueListName, 1, flags, nullptr, nullptr, valueListStep, valueListFinal, nullptr)
            != SQLITE_OK
        || sqlite3_create_module_v2(database, rankedName, &rankedModule(), const_cast<DictionaryOrder *>(&order), nullptr)
               != SQLITE_OK)
        throw Failure(QObject::tr("Не удалось подготовить функцию %1 базы данных: %2")
                          .arg(QString::fromLatin1(rankedName), QString::fromUtf8(sqlite3_errmsg(database))));
    if (sqlite3_create_collation_v2(database, collationName, SQLITE_UTF8, const_cast<DictionaryOrder *>(&order), compareCollation,
                                    nullptr)
        != SQLITE_OK)
        throw Failure(QObject::tr("Не удалось подготовить порядок сортировки %1 базы данных: %2")
                          .arg(QString::fromLatin1(collationName), QString::fromUtf8(sqlite3_errmsg(database))));
}

QString fold(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    Bytes folded;
    foldUtf8(utf8.constData(), utf8.size(), folded);
    return QString::fromUtf8(folded.constData(), folded.size());
}

QByteArray sortKey(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray key(keyRoom(utf8.size()), Qt::Uninitialized);
    key.truncate(sortKeyUtf8(dictionaryOrder(), utf8.constData(), utf8.size(), key.data()));
    return key;
}

namespace {

sqlite3 *handleOf(const QSqlDatabase &connection)
{
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

std::vector<std::optional<ColumnOrigin>> columnOrigins(const QSqlDatabase &connection, const QString &sql)
{
    std::vector<std::optional<ColumnOrigin>> origins;
    sqlite3 *database = handleOf(connection);
    if (!database)
        return origins;
    sqlite3_stmt *prepared = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(database, text.constData(), int(text.size()), &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return origins;
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> statement(prepared, sqlite3_finalize);
    for (int column = 0; column < sqlite3_column_count(prepared); ++column) {
        const char *schema = sqlite3_column_database_name(prepared, column);
        const char *table = sqlite3_column_table_name(prepared, column);
        const char *name = sqlite3_column_origin_name(prepared, column);
        if (!schema || !table || !name) {
            origins.emplace_back();
            continue;
        }
        const char *type = nullptr;
        int primaryKey = 0;
        sqlite3_table_column_metadata(database, schema, table, name, &type, nullptr, nullptr, &primaryKey, nullptr);
        // A column of INTEGER PRIMARY KEY alone is the key the table keeps its rows by.
        int keyColumns = 0;
        if (primaryKey) {
            static constexpr char countKeys[] = "SELECT COUNT(*) FROM pragma_table_info(?1, ?2) WHERE pk > 0";
            sqlite3_stmt *count = nullptr;
            if (sqlite3_prepare_v2(database, countKeys, -1, &count, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(count, 1, table, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(count, 2, schema, -1, SQLITE_TRANSIENT);
                if (sqlite3_step(count) == SQLITE_ROW)
                    keyColumns = sqlite3_column_int(count, 0);
            }
            sqlite3_finalize(count);
        }
        const bool rowKey = primaryKey && keyColumns == 1 && type && qstricmp(type, "INTEGER") == 0;
        origins.push_back(ColumnOrigin{QString::fromUtf8(schema), QString::fromUtf8(table), QString::fromUtf8(name), rowKey});
    }
    return origins;
}

bool finishesWithin(const QSqlDatabase &connection, int steps, const std::function<void()> &run)
{
    sqlite3 *database = handleOf(connection);
    if (!database)
        return false;
    // The engine asks after every thousand of its steps; it stops the statement once they are spent.
    struct Budget {
        int left;
        bool spent = false;
    } budget{steps / 1000 + 1};
    sqlite3_progress_handler(
        database, 1000,
        [](void *data) {
            auto *budget = static_cast<Budget *>(data);
            budget->spent = --budget->left < 0;
            return budget->spent ? 1 : 0;
        },
        &budget);
    try {
        run();
    } catch (...) {
        sqlite3_progress_handler(database, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_progress_handler(database, 0, nullptr, nullptr);
    return !budget.spent;
}

} // namespace TextFunctions
