#pragma once

#include <QDate>
#include <QLineEdit>

class QAction;
class QCalendarWidget;

// A date field in the short date form (26.01.2004). It may be empty or hold a text that is no
// date: the code that reads it decides what that means. Its drop-down button, Alt+Down or F4
// shows a month calendar that picks the date.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);

    void setDate(const QDate &date);
    // The date the text names; an invalid date when it is empty or names none.
    QDate date() const;

    QAction *calendarAction() const { return m_calendarAction; }
    // None until it is first shown.
    QCalendarWidget *calendar() const { return m_calendar; }

public slots:
    // The calendar under the field, on the field's date when it names one.
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void pick(const QDate &date);

    QAction *m_calendarAction;
    QCalendarWidget *m_calendar = nullptr;
};
