#pragma once

#include <QDate>
#include <QLineEdit>

// A date field in the short date form (26.01.2004). It may be empty or hold a text that is no
// date: the code that reads it decides what that means.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    void setDate(const QDate &date);
    // The date the text names; an invalid date when it is empty or names none.
    QDate date() const;
};
