#pragma once

#include "storage/Database.h"
#include "storage/Places.h"

#include <QWidget>

class DataGrid;
class MessageBoxes;
class QTableWidget;
class BackupLists;
class RecordSet;
class StockLists;

// The page "Откат по дате": the list of backup copies EmiStringGrid1 and the backup view
// DBGridEh8 over Query2, which shows the chosen copy with the stock list's columns, filter row,
// sorting and totals. Query2 reads the copy on a read-only connection of its own, so looking at
// a copy can never change it, and the tables' connection never sees it.
class BackupBrowser : public QWidget {
    Q_OBJECT
public:
    BackupBrowser(const Places &places, BackupLists &lists, StockLists &stock, MessageBoxes &boxes, QWidget *parent = nullptr);
    ~BackupBrowser() override;

    QTableWidget *backupList() const { return m_list; }
    DataGrid *backupView() const { return m_grid; }
    // The file name of the copy on view; empty while none is open.
    const QString &copyOnView() const { return m_copyOnView; }
    // The path of a copy named in the list.
    QString copyPath(const QString &fileName) const;

    // Lists the entries of the backup folder in the order of their names, then opens the last
    // one and selects its row. A failure to open it ends with a Failure; the list stays filled.
    void fillList();

public slots:
    // The selected row was clicked or reached by the keyboard: its copy is opened.
    void openSelectedCopy();
    // The filter row's cells, applied as the conjunction of the non-empty ones.
    void applyFilterRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openCopy(const QString &fileName);
    void updateTotals();
    void onListClicked();
    void onCurrentCellChanged();

    const Places &m_places;
    RecordSet &m_view;
    Database &m_tables; // where Query2 returns when the browser goes
    Database m_copy;
    MessageBoxes &m_boxes;
    QTableWidget *m_list;
    DataGrid *m_grid;
    QString m_copyOnView;
    // A mouse press that moved the selection has opened its copy already; its click must not again.
    bool m_pressing = false;
    bool m_pressMovedSelection = false;
};
