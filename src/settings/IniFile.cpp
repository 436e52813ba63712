#include "settings/IniFile.h"

#include "settings/StoredValues.h"
#include "storage/Failure.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The settings file is small; anything far beyond that is not ours and is read only in part.
constexpr qint64 maxSettingsSize = 16 * 1024 * 1024;

// What an editor writes at the beginning of a file it saved as UTF-8.
const QByteArray utf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile IniFile::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        IniFile unread;
        unread.m_notReadWhole =
            QObject::tr("Файл не удалось прочитать (%1): он не перезаписан, чтобы не потерять то, что в нём есть.")
                .arg(file.errorString());
        return unread;
    }
    // One byte past the limit tells a file that ends there from one that goes on.
    QByteArray bytes = file.read(maxSettingsSize + 1);
    const bool tooLarge = bytes.size() > maxSettingsSize;
    const bool readError = file.error() != QFileDevice::NoError;
    if (tooLarge)
        bytes.truncate(maxSettingsSize);
    IniFile ini = parse(bytes);
    if (tooLarge)
        ini.m_notReadWhole =
            QObject::tr("Файл больше %1 МБ, и программа прочитала только его начало: он не перезаписан, чтобы не "
                        "потерять то, что дальше.")
                .arg(maxSettingsSize / (1024 * 1024));
    else if (readError)
        ini.m_notReadWhole = QObject::tr("Файл не удалось прочитать целиком (%1): он не перезаписан, чтобы не потерять то, что в "
                                         "нём есть.")
                                 .arg(file.errorString());
    return ini;
}

IniFile IniFile::parse(const QByteArray &bytes)
{
    // A file saved by an editor as UTF-8 with a byte-order mark is read as UTF-8; any other as
    // Windows-1251, the form the program writes.
    IniFile ini;
    QString text;
    if (bytes.startsWith(utf8Mark)) {
        text = QString::fromUtf8(bytes.mid(utf8Mark.size()));
        ini.m_utf8 = true;
    } else {
        QStringDecoder decoder("windows-1251");
        text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    }
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // the end of the last line
    ini.m_lines.reserve(size_t(lines.size()));
    QString section;
    for (const QString &raw : lines) {
        Line line;
        line.text = raw.endsWith(QLatin1Char('\r')) ? raw.chopped(1) : raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            section = (close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1)).trimmed();
            line.kind = Line::Kind::Section;
        } else if (const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
                   equals > 0 && !section.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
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

QHash<QString, qsizetype> IniFile::entryPlaces(const QString &section) const
{
    // From the end, so that the first entry of two equal keys is the one left.
    QHash<QString, qsizetype> places;
    for (auto i = qsizetype(m_lines.size()) - 1; i >= 0; --i) {
        const Line &line = m_lines[size_t(i)];
        if (line.kind == Line::Kind::Entry && sameName(line.section, section))
            places.insert(line.key.toCaseFolded(), i);
    }
    return places;
}

qsizetype IniFile::insertionPoint(const QString &section)
{
    // After the last entry of the first block of the section, or right under its header.
    qsizetype insertAt = -1;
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
        m_lines.push_back({Line::Kind::Section, section, {}, {}, QLatin1Char('[') + section + QLatin1Char(']')});
        insertAt = qsizetype(m_lines.size());
    }
    return insertAt;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    if (const qsizetype at = find(section, key); at >= 0) {
        m_lines[size_t(at)].key = key;
        m_lines[size_t(at)].value = value;
        return;
    }
    const qsizetype insertAt = insertionPoint(section); // may add the section, so before begin()
    m_lines.insert(m_lines.begin() + insertAt, {Line::Kind::Entry, section, key, value, {}});
}

void IniFile::setValues(const QString &section, const QList<std::pair<QString, QString>> &values)
{
    const QHash<QString, qsizetype> places = entryPlaces(section);
    // The new keys, in the order given, each once: a later value of the same key counts.
    std::vector<Line> added;
    QHash<QString, size_t> addedPlaces;
    for (const auto &[key, value] : values) {
        const QString folded = key.toCaseFolded();
        if (const auto at = places.constFind(folded); at != places.cend()) {
            m_lines[size_t(*at)].key = key;
            m_lines[size_t(*at)].value = value;
        } else if (const auto newAt = addedPlaces.constFind(folded); newAt != addedPlaces.cend()) {
            added[*newAt].key = key;
            added[*newAt].value = value;
        } else {
            addedPlaces.insert(folded, added.size());
            added.push_back({Line::Kind::Entry, section, key, value, {}});
        }
    }
    if (added.empty())
        return;
    const qsizetype insertAt = insertionPoint(section); // may add the section, so before begin()
    m_lines.insert(m_lines.begin() + insertAt, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void IniFile::removeAt(const QList<qsizetype> &places)
{
    if (places.isEmpty())
        return;
    std::vector<bool> removed(m_lines.size(), false);
    for (const qsizetype at : places)
        removed[size_t(at)] = true;
    size_t kept = 0;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (!removed[i])
            m_lines[kept++] = std::move(m_lines[i]);
    }
    m_lines.resize(kept);
}

void IniFile::remove(const QString &section, const QString &key)
{
    if (const qsizetype at = find(section, key); at >= 0)
        removeAt({at});
}

QStringList IniFile::numberedStrings(const QString &section, const QString &prefix) const
{
    const QHash<QString, qsizetype> places = entryPlaces(section);
    QStringList values;
    for (int number = 0;; ++number) {
        const auto at = places.constFind((prefix + QString::number(number)).toCaseFolded());
        if (at == places.cend())
            return values;
        values << StoredValues::unquoted(m_lines[size_t(*at)].value);
    }
}

void IniFile::setNumberedValues(const QString &section, const QString &prefix, const QStringList &values)
{
    QList<std::pair<QString, QString>> numbered;
    numbered.reserve(values.size());
    for (const QString &value : values)
        numbered.append({prefix + QString::number(numbered.size()), value});
    setValues(section, numbered);
    // The keys left from a longer run, up to the first number that is not there; every entry of
    // such a key goes, so that no copy of it is read as a line of the run.
    const QHash<QString, qsizetype> places = entryPlaces(section);
    QSet<QString> staleKeys;
    for (qsizetype number = values.size(); places.contains((prefix + QString::number(number)).toCaseFolded()); ++number)
        staleKeys.insert((prefix + QString::number(number)).toCaseFolded());
    if (staleKeys.isEmpty())
        return;
    QList<qsizetype> stale;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        if (line.kind == Line::Kind::Entry && sameName(line.section, section) && staleKeys.contains(line.key.toCaseFolded()))
            stale << qsizetype(i);
    }
    removeAt(stale);
}

QByteArray IniFile::toBytes() const
{
    QString text;
    for (const Line &line : m_lines) {
        text += line.kind == Line::Kind::Entry ? line.key + QLatin1Char('=') + line.value : line.text;
        text += QLatin1String("\r\n");
    }
    if (!m_utf8) {
        QStringEncoder windows1251("windows-1251", QStringConverter::Flag::Stateless);
        if (windows1251.isValid()) {
            QByteArray bytes = windows1251.encode(text);
            // The encoder marks a character it cannot write, which it would replace.
            if (!windows1251.hasError())
                return bytes;
        }
    }
    return utf8Mark + text.toUtf8();
}

void IniFile::save(const QString &path) const
{
    const auto failure = [&path](const QString &cause) {
        return Failure(QObject::tr("Не удалось сохранить настройки в файл «%1».\n%2").arg(path, cause));
    };
    // Replacing a file read only in part would lose the rest of it.
    if (!m_notReadWhole.isEmpty())
        throw failure(m_notReadWhole);
    // A file made read-only keeps its content, though the folder would let it be replaced.
    const QFileInfo info(path);
    if (info.exists() && !info.isWritable())
        throw failure(QObject::tr("Файл доступен только для чтения."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    const QByteArray bytes = toBytes();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw failure(file.errorString());
}
