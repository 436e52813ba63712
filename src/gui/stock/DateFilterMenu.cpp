/*
 * Filters one of two lists by a chosen day or removes its filter. Both actions ask
 * listOfActivePage which list is meant, change that list's filter and then refresh it; the other
 * list keeps its own filter. The dialog, the lists and the boxes are held by reference, so they
 * must outlive the menu.
 */
#include "gui/stock/DateFilterMenu.h"

#include "gui/stock/DateDialog.h"
#include "gui/stock/StockObjectNames.h"
#include "gui/widgets/MessageBoxes.h"
#include "stock/ListFilters.h"
#include "storage/RecordSet.h"

DateFilterMenu::DateFilterMenu(DateDialog &dialog, RecordSet &stockList, RecordSet &journal, std::function<int()> activePage,
                               MessageBoxes &boxes, QWidget *parent)
    : QMenu(parent), m_dialog(dialog), m_stockList(stockList), m_journal(journal), m_activePage(std::move(activePage)),
      m_boxes(boxes)
{
    QAction *apply = addAction(tr("Применить фильтрацию по дате"), this, &DateFilterMenu::filterByChosenDay);
    apply->setObjectName(StockObjectNames::filterByDayItem);
    QAction *cancel = addAction(tr("Отменить фильтрацию"), this, &DateFilterMenu::cancelFilter);
    cancel->setObjectName(StockObjectNames::cancelFilterItem);
}

RecordSet &DateFilterMenu::listOfActivePage() const
{
    // Asked anew for each action, so the menu follows page changes without being told of them.
    return m_activePage() == 0 ? m_stockList : m_journal;
}

void DateFilterMenu::filterByChosenDay()
{
    const QDate day = m_dialog.choose();
    if (!day.isValid())
        return; // closed any other way: nothing changes
    runGuarded(m_boxes, [this, &day] {
        RecordSet &list = listOfActivePage();
        // The two lists need different conditions for the same day, so the address of the chosen
        // list picks the filter.
        list.setFilter(&list == &m_stockList ? ListFilters::stockDay(day) : ListFilters::journalDay(day));
        list.refresh();
    });
}

void DateFilterMenu::cancelFilter()
{
    runGuarded(m_boxes, [this] {
        RecordSet &list = listOfActivePage();
        list.clearFilter();
        list.refresh();
    });
}
