#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The settings file: sections of key=value lines in Windows-1251, CRLF or LF. Reading never
// fails: a missing file, section or key reads as absent, and unreadable bytes as whatever
// characters they stand for. Section and key names ignore letter case; the first of two equal
// keys counts.
class IniFile {
public:
    static IniFile load(const QString &path);
    static IniFile parse(const QByteArray &bytes);

    bool contains(const QString &section, const QString &key) const;
    // The key's value with blanks around it removed and one pair of enclosing quotes taken off.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;

private:
    struct Entry {
        QString section;
        QString key;
        QString value;
    };
    const Entry *find(const QString &section, const QString &key) const;

    std::vector<Entry> m_entries;
};
