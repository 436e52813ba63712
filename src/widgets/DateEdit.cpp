#include "widgets/DateEdit.h"

#include "storage/TextForms.h"

#include <QDateTime>

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setMaxLength(10);
    setPlaceholderText(tr("ДД.ММ.ГГГГ"));
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? TextForms::shortDate(date) : QString());
}

QDate DateEdit::date() const
{
    // A date alone: a time after it makes the text no date of this field.
    QDateTime moment;
    // Trimming lets blanks around a date pass this test, while "1.1.04 9:5", which fits in the ten
    // characters, gives no date whatever the parser makes of it.
    if (text().trimmed().contains(QLatin1Char(' ')) || !TextForms::parseDateTime(text(), &moment))
        return {};
    return moment.date();
}
