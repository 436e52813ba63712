/*
 * Holds the settings file as a list of lines in file order, each knowing its section, so that the
 * lines nobody touched can be written back where they were. parse() sorts the text into headers,
 * entries and other lines, and lookups and changes then work on that list through find(). Changes
 * stay in memory until save() encodes the list and replaces the file.
 */
#include "settings/IniFile.h"

#include "settings/StoredValues.h"
#include "storage/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The settings file is small; anything far beyond that is not ours and is read only in part.
constexpr qint64 maxSettingsSize = 16 * 1024 * 1024;

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(maxSettingsSize));
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    // A file saved by an editor as UTF-8 with a byte-order mark is read as UTF-8; any other as
    // Windows-1251, the form the program writes.
    static constexpr char utf8Mark[] = "\xEF\xBB\xBF";
    QString text;
    if (bytes.startsWith(utf8Mark)) {
        // The size of the array counts its closing zero, so 4 - 1 skips the three bytes of the
        // mark. toBytes() writes no mark: such a file becomes Windows-1251 at the next save.
        text = QString::fromUtf8(bytes.mid(int(sizeof utf8Mark) - 1));
    } else {
        QStringDecoder decoder("windows-1251");
        // Where Qt has no codec of that name, Latin-1 maps each byte to one character and
        // toBytes() maps it back, so the other lines keep their bytes.
        text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a=1\r\n" splits into "a=1\r" and an empty string. Kept, that last piece would add a blank
    // line at every save.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the end of the last line
    IniFile ini;
    ini.m_lines.reserve(size_t(lines.size()));
    QString section;
    for (const QString &raw : lines) {
        Line line;
        line.text = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            // "[ Main ] x" gives "Main"; without a closing bracket the rest of the line is the
            // name. The header's own text is kept as read.
            section = (close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1)).trimmed();
            line.kind = Line::Kind::Section;
        } else if (const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
                   equals > 0 && !section.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
            // The first equals sign divides, so "a=b=c" has the value "b=c". A line with nothing
            // before the sign, one above the first named section and one starting with a semicolon
            // stay other lines, which find() never returns.
            line.kind = Line::Kind::Entry;
            line.key = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        line.section = section;
        ini.m_lines.push_back(std::move(line));
    }
    return ini;
}

qsizetype IniFile::find(const QString &section, const QString &key) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Entry && sameName(line.key, key) && sameName(line.section, section))
            return qsizetype(i);
    }
    return -1;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) >= 0;
}

QString IniFile::value(const QString &section, const QString &key) const
{
    const qsizetype at = find(section, key);
    return at >= 0 ? m_lines[size_t(at)].value : QString();
}

// The default is for an absent key; one that is there with nothing after the sign gives an empty
// string.
QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype at = find(section, key);
    return at >= 0 ? StoredValues::unquoted(m_lines[size_t(at)].value) : defaultValue;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (const qsizetype at = find(section, key); at >= 0) {
        // The match ignores letter case, so the key takes on the caller's spelling.
        m_lines[size_t(at)].key = key;
        m_lines[size_t(at)].value = value;
        return;
    }
    // After the last entry of the first block of the section, or right under its header.
    qsizetype insertAt = -1;
    // With the lines "[A]", "x=1", ";note", "[B]" the place moves from 1 to 2, stays there at the
    // note, and the walk ends at "[B]": the new entry goes in at 2, before the note.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Section) {
            if (insertAt >= 0)
                break;
            if (sameName(line.section, section))
                insertAt = qsizetype(i) + 1;
        } else if (insertAt >= 0 && line.kind == Line::Kind::Entry) {
            insertAt = qsizetype(i) + 1;
        }
    }
    if (insertAt < 0) {
        // The new header becomes the last line, so the entry inserted at the list's size follows
        // it directly.
        m_lines.push_back({Line::Kind::Section, section, {}, {}, QLatin1Char('[') + section + QLatin1Char(']')});
        insertAt = qsizetype(m_lines.size());
    }
    m_lines.insert(m_lines.begin() + insertAt, {Line::Kind::Entry, section, key, value, {}});
}

void IniFile::remove(const QString &section, const QString &key)
{
    // One line goes at a call; if the key is there twice, the later one counts from then on.
    if (const qsizetype at = find(section, key); at >= 0)
        m_lines.erase(m_lines.begin() + at);
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Line &line : m_lines) {
        // Entries are built anew from their parts, so "x = 1" comes out as "x=1"; headers and
        // other lines keep their blanks.
        text += line.kind == Line::Kind::Entry ? line.key + QLatin1Char('=') + line.value : line.text;
        text += QLatin1String("\r\n");
    }
    QStringEncoder encoder("windows-1251");
    return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
}

void IniFile::save(const QString &path) const
{
    const auto failure = [&path](const QString &cause) {
        return Failure(QObject::tr("Не удалось сохранить настройки в файл «%1».\n%2").arg(path, cause));
    };
    // A file made read-only keeps its content, though the folder would let it be replaced.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw failure(QObject::tr("Файл доступен только для чтения."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    const QByteArray bytes = toBytes();
    // Until commit() succeeds the old file is untouched; when this throws, the QSaveFile drops its
    // temporary file on the way out.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(file.errorString());
}
