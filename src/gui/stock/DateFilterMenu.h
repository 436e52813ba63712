#pragma once

#include <QMenu>

#include <functional>

class MessageBoxes;
class RecordSet;
class DateDialog;

// The context menu of the stock list and of the journal: filter by one day through the date
// dialog, or cancel the filter. Which list is meant follows the active page of the main window:
// page 0 is the stock list, any other the journal.
class DateFilterMenu : public QMenu {
    Q_OBJECT
public:
    DateFilterMenu(DateDialog &dialog, RecordSet &stockList, RecordSet &journal, std::function<int()> activePage,
                   MessageBoxes &boxes, QWidget *parent = nullptr);

public slots:
    void filterByChosenDay(); // "Применить фильтрацию по дате"
    void cancelFilter();      // "Отменить фильтрацию"

private:
    RecordSet &listOfActivePage() const;

    DateDialog &m_dialog;
    RecordSet &m_stockList;
    RecordSet &m_journal;
    std::function<int()> m_activePage;
    MessageBoxes &m_boxes;
};
