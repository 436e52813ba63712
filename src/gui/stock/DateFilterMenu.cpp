#include "gui/stock/DateFilterMenu.h"

#include "gui/stock/DateDialog.h"
#include "gui/widgets/MessageBoxes.h"
#include "stock/ListFilters.h"
#include "storage/RecordSet.h"

DateFilterMenu::DateFilterMenu(DateDialog &dialog, RecordSet &stockList, RecordSet &journal, std::function<int()> activePage,
                               MessageBoxes &boxes, QWidget *parent)
    : QMenu(parent), m_dialog(dialog), m_stockList(stockList), m_journal(journal), m_activePage(std::move(activePage)),
      m_boxes(boxes)
{
    QAction *apply = addAction(tr("Применить фильтрацию по дате"), this, &DateFilterMenu::N2Click);
    apply->setObjectName(QStringLiteral("N2"));
    QAction *cancel = addAction(tr("Отменить фильтрацию"), this, &DateFilterMenu::N1Click);
    cancel->setObjectName(QStringLiteral("N1"));
}

RecordSet &DateFilterMenu::listOfActivePage() const
{
    return m_activePage() == 0 ? m_stockList : m_journal;
}

void DateFilterMenu::N2Click()
{
    const QDate day = m_dialog.choose();
    if (!day.isValid())
        return; // closed any other way: nothing changes
    runGuarded(m_boxes, [this, &day] {
        RecordSet &list = listOfActivePage();
        list.setFilter(&list == &m_stockList ? ListFilters::stockDay(day) : ListFilters::journalDay(day));
        list.refresh();
    });
}

void DateFilterMenu::N1Click()
{
    runGuarded(m_boxes, [this] {
        RecordSet &list = listOfActivePage();
        list.clearFilter();
        list.refresh();
    });
}
