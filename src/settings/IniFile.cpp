#include "settings/IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// The settings file is small; anything far beyond that is not ours and is read only in part.
constexpr qint64 maxSettingsSize = 16 * 1024 * 1024;

QString unquoted(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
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
        text = QString::fromUtf8(bytes.mid(int(sizeof utf8Mark) - 1));
    } else {
        QStringDecoder decoder("windows-1251");
        text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    }
    IniFile ini;
    QString section;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed(); // also drops the CR of a CRLF line
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            section = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0 || section.isEmpty())
            continue;
        ini.m_entries.push_back({section, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()});
    }
    return ini;
}

const IniFile::Entry *IniFile::find(const QString &section, const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0 && entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return find(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const Entry *entry = find(section, key);
    return entry ? unquoted(entry->value) : defaultValue;
}
