#pragma once

#include <QDate>
#include <QDialog>

class Clock;
class QCalendarWidget;
class QToolButton;

// The date dialog "Фильтрация накладных": one day chosen on a calendar filters the stock list
// or the invoice journal. Made once and kept, so each opening shows the day chosen last.
class DateDialog : public QDialog {
    Q_OBJECT
public:
    explicit DateDialog(const Clock &clock, QWidget *parent = nullptr);

    QDate selectedDate() const;
    QCalendarWidget *calendar() const { return m_calendar; }

    // Shows the dialog modally; the day when "Фильтровать" was pressed, an invalid date otherwise.
    QDate choose();

public slots:
    void acceptChosenDay();

private:
    QCalendarWidget *m_calendar;
    QToolButton *m_filterButton;
};
