#pragma once

#include <QList>
#include <QString>

// The forms in which the settings file holds values, written and read back.
namespace StoredValues {

// Truth values are the names "True" and "False", read without regard to case; any other text is
// no truth value.
QString truth(bool value);
bool readTruth(const QString &text, bool *value);

// Numbers in the general form with up to 18 significant digits and a point as decimal separator,
// whatever the locale says; a whole number has no point.
QString number(double value);
bool readNumber(const QString &text, double *value);
// A stored number as a whole number within a range: rounded, then brought into the range.
bool readWholeNumber(const QString &text, int minimum, int maximum, int *value);

// A text is written with blanks around it removed; one that begins and ends with the same quote
// character is enclosed in one more pair of double quotes, so that reading, which removes one
// pair of enclosing quotes, gives it back.
QString text(const QString &value);
QString unquoted(const QString &value);

// Whole numbers joined by commas, "%d,%d,%d,%d".
QString numbers(const QList<int> &values);
// Whole numbers split at blanks and commas; each one missing or unreadable is its fallback.
QList<int> readNumbers(const QString &text, const QList<int> &fallbacks);

} // namespace StoredValues
