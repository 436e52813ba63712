#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The settings file: sections of key=value lines in Windows-1251, CRLF or LF. Reading never
// fails: a missing file, section or key reads as absent, and unreadable bytes as whatever
// characters they stand for. Section and key names ignore letter case; the first of two equal
// keys counts.
//
// Changes keep the file as it was around them: a key that is there is set in its place, a new one
// goes to the end of its section, and the other lines (comments, other sections) stay as they are.
class IniFile {
public:
    static IniFile load(const QString &path);
    static IniFile parse(const QByteArray &bytes);

    bool contains(const QString &section, const QString &key) const;
    // The key's value with blanks around it removed and one pair of enclosing quotes taken off.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // The key's value as written, blanks around it removed.
    QString value(const QString &section, const QString &key) const;

    // Sets the value as written: the caller gives it its stored form.
    void setValue(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);

    // The whole file in Windows-1251 with CRLF line ends.
    QByteArray toBytes() const;
    // Writes the file to a temporary file beside it and renames that over it, so that a failure
    // never leaves half a file. A failure (a read-only file or folder, a full disk) throws a Failure.
    void save(const QString &path) const;

private:
    struct Line {
        enum class Kind { Section, Entry, Other };
        Kind kind = Kind::Other;
        QString section; // the section the line belongs to
        QString key;     // of an entry
        QString value;   // of an entry
        QString text;    // of a section header or any other line, as read
    };
    qsizetype find(const QString &section, const QString &key) const; // -1 when absent

    std::vector<Line> m_lines;
};
