#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The settings file: sections of key=value lines in Windows-1251, or in UTF-8 when the file begins
// with the UTF-8 byte-order mark; CRLF or LF. Reading never fails: a missing file, section or key
// reads as absent, and unreadable bytes as whatever characters they stand for. Section and key
// names ignore letter case; the first of two equal keys counts.
//
// Changes keep the file as it was around them: a key that is there is set in its place, a new one
// goes to the end of its section, and the other lines (comments, other sections) stay as they are.
// A file read as UTF-8 is written as UTF-8 again, and so is one that has come to hold a character
// Windows-1251 lacks: a save never replaces a character it cannot write.
class IniFile {
public:
    // A file larger than the program reads, or one that cannot be read, is not read whole: its
    // beginning (or nothing) is read, and save() refuses to replace it.
    static IniFile load(const QString &path);
    static IniFile parse(const QByteArray &bytes);

    bool isReadWhole() const { return m_notReadWhole.isEmpty(); }

    bool contains(const QString &section, const QString &key) const;
    // The key's value with blanks around it removed and one pair of enclosing quotes taken off.
    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // The key's value as written, blanks around it removed.
    QString value(const QString &section, const QString &key) const;

    // Sets the value as written: the caller gives it its stored form.
    void setValue(const QString &section, const QString &key, const QString &value);
    void remove(const QString &section, const QString &key);

    // A numbered run of keys, prefix0, prefix1, ... up to the first number the section lacks, as
    // readString reads them. One pass over the file, however long the run.
    QStringList numberedStrings(const QString &section, const QString &prefix) const;
    // Sets the values as written under prefix0, prefix1, ..., as setValue does one after the other,
    // then removes the keys of a longer run that follow them, up to the first number missing (each
    // with every copy of it). One pass over the file, however long the run.
    void setNumberedValues(const QString &section, const QString &prefix, const QStringList &values);

    // The whole file with CRLF line ends: in Windows-1251, or in UTF-8 with its byte-order mark
    // when the file was read so or holds a character Windows-1251 lacks.
    QByteArray toBytes() const;
    // Writes the file to a temporary file beside it and renames that over it, so that a failure
    // never leaves half a file. A failure (a read-only file or folder, a full disk, a file that was
    // not read whole) throws a Failure and leaves the file as it was.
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
    // The place of the first entry of each key of the section, by its case-folded key.
    QHash<QString, qsizetype> entryPlaces(const QString &section) const;
    // Where a new entry of the section goes: after the last entry of its first block, or right
    // under its header; a section not there is added at the end.
    qsizetype insertionPoint(const QString &section);
    // Sets each value in its place, or adds it at the end of the section's first block.
    void setValues(const QString &section, const QList<std::pair<QString, QString>> &values);
    // Removes the entries at these places.
    void removeAt(const QList<qsizetype> &places);

    std::vector<Line> m_lines;
    bool m_utf8 = false;    // read as UTF-8, so written so again
    QString m_notReadWhole; // why the file was not read whole; empty when it was
};
