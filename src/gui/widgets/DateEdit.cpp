/*
 * A line edit that reads a date from its text and can fill itself from a popup month calendar. The
 * text is the only store of the value: date() parses it on each call and setDate() rewrites it.
 * The button and the keys lead to showCalendar(), and a day chosen there comes back through
 * pick().
 */
#include "gui/widgets/DateEdit.h"

#include "storage/TextForms.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>
#include <QStyle>

DateEdit::DateEdit(QWidget *parent)
    : QLineEdit(parent), m_calendarAction(addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition))
{
    setMaxLength(10);
    setPlaceholderText(tr("ДД.ММ.ГГГГ"));
    m_calendarAction->setText(tr("Показать календарь"));
    m_calendarAction->setToolTip(tr("Показать календарь (Alt+Вниз)"));
    connect(m_calendarAction, &QAction::triggered, this, &DateEdit::showCalendar);
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? TextForms::shortDate(date) : QString());
}

QDate DateEdit::date() const
{
    // A date alone: a time after it makes the text no date of this field.
    QDateTime moment;
    // Blanks at the ends pass this check, but one between characters, as in "1.2.2004 9", rejects
    // the text before it is parsed.
    if (text().trimmed().contains(QLatin1Char(' ')) || !TextForms::parseDateTime(text(), &moment))
        return {};
    return moment.date();
}

void DateEdit::showCalendar()
{
    if (isReadOnly())
        return;
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        // The popup flag makes this child a window of its own, so move() below takes screen
        // coordinates.
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setObjectName(QStringLiteral("%1Calendar").arg(objectName()));
        m_calendar->setAccessibleName(accessibleName());
        m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        // A click on a day or Enter picks it; Escape closes the calendar and changes nothing.
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
    }
    // If the text names no date, the calendar keeps its own selection, at first today.
    if (date().isValid())
        m_calendar->setSelectedDate(date());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(rect().bottomLeft()));
    m_calendar->show();
    m_calendar->setFocus();
}

void DateEdit::pick(const QDate &date)
{
    m_calendar->hide();
    setDate(date);
    setFocus();
    // setText() does not emit this signal; it is sent after the text is set, so listeners read the
    // new date.
    emit editingFinished();
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
