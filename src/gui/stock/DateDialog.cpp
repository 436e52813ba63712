/*
 * Lets the user pick one day and hands it to the caller of choose(). The button and the calendar's
 * activation both end in acceptChosenDay, which closes the modal loop that choose() waits in. The
 * constructor fixes the size and position once, after the layout is complete, because both depend
 * on what the layout needs.
 */
#include "gui/stock/DateDialog.h"

#include "gui/stock/StockObjectNames.h"
#include "storage/Clock.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

DateDialog::DateDialog(const Clock &clock, QWidget *parent)
    : QDialog(parent), m_calendar(new QCalendarWidget(this)), m_filterButton(new QToolButton(this))
{
    setObjectName(StockObjectNames::dateDialog);
    setWindowTitle(tr("Фильтрация накладных"));
    setModal(true);
    m_calendar->setObjectName(StockObjectNames::calendar);
    m_calendar->setAccessibleName(tr("Дата"));
    // Month and day names stay Russian whatever the system's locale is.
    m_calendar->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setSelectedDate(clock.today());

    m_filterButton->setObjectName(StockObjectNames::filterByDayButton);
    m_filterButton->setText(tr("Фильтровать"));
    m_filterButton->setToolTip(tr("Применить фильтрация по выбранной дате"));
    m_filterButton->setAccessibleName(tr("Фильтровать"));
    m_filterButton->setAccessibleDescription(m_filterButton->toolTip());
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFocusPolicy(Qt::StrongFocus);
    m_filterButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_filterButton, &QToolButton::clicked, this, &DateDialog::acceptChosenDay);
    // Enter on the calendar chooses the day as the button does.
    connect(m_calendar, &QCalendarWidget::activated, this, &DateDialog::acceptChosenDay);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_calendar, 1);
    layout->addWidget(m_filterButton);
    // The dialog keeps its designed client area of 190 by 211; the calendar's letters are made
    // only as small as it takes to fit the month in it.
    const QSize designed(190, 211);
    QFont font = m_calendar->font();
    // The 4 is the left and right margin of 2 each, so the calendar has 186 to fit in. A font of 9
    // points may go to 8, 7 and 6 and no lower. A font sized in pixels reports -1 points and is
    // left alone.
    while (font.pointSize() > 6 && m_calendar->minimumSizeHint().width() > designed.width() - 4) {
        font.setPointSize(font.pointSize() - 1);
        m_calendar->setFont(font);
    }
    // If the calendar is still too wide, the dialog grows instead of cutting it: a layout needing
    // 210 by 200 gives 210 by 211.
    setFixedSize(designed.expandedTo(layout->minimumSize()));
    // Must follow setFixedSize, as rect() has to be the final size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QDate DateDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}

void DateDialog::acceptChosenDay()
{
    accept();
}

QDate DateDialog::choose()
{
    m_calendar->setFocus();
    // A dismissed dialog gives an invalid date, though the calendar keeps the day last clicked and
    // shows it at the next opening.
    return exec() == QDialog::Accepted ? selectedDate() : QDate();
}
