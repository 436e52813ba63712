/*
 * Lists the entries of the backup folder and shows the stock table of the chosen one in a grid. A
 * selection change, a click or fillList leads to openCopy, which points the private connection
 * m_copy at the file and reopens the record set on it; the record set's opened and closed signals
 * then renew the total. That record set is borrowed from BackupLists: the constructor moves it to
 * m_copy and the destructor gives it back. Two flags kept by the event filter stop one mouse click
 * from opening the same copy twice.
 */
#include "gui/backups/BackupBrowser.h"

#include "backups/BackupLists.h"
#include "backups/BackupNames.h"
#include "gui/backups/BackupObjectNames.h"
#include "gui/stock/GoodsColumns.h"
#include "gui/stock/StockGrid.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "stock/ListFilters.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/TextForms.h"

#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QUuid>

#include <utility>

namespace {

// The list is 161 wide and its column 134, which leaves 27 for the frame and the vertical scroll
// bar that is always shown.
constexpr int listWidth = 161;
constexpr int listColumnWidth = 134;
constexpr int listRowHeight = 18;
const QColor paleYellow(255, 255, 225);

// The columns of the stock list, after the copy's hidden ID. The price is titled "Цена", and the
// totals row holds "Итого:" under it and the total under "Всего" alone.
QList<GridColumnSpec> copyColumns()
{
    using Totals = GoodsColumns::Totals;
    QList<GridColumnSpec> columns = GoodsColumns::columns({
        {.field = "Name", .totals = Totals::None},
        {.field = "Grup", .totals = Totals::None},
        {.field = "Podgroup"},
        {.field = "Artikul"},
        {.field = "Firma"},
        {.field = "Strana"},
        {.field = "Kol"},
        {.field = "Price", .caption = QObject::tr("Цена"), .totals = Totals::Label},
        {.field = "Summa"},
        {.field = "Data"},
    });
    columns.prepend({.field = "ID", .visible = false});
    return columns;
}

} // namespace

// m_tables is read from the record set before the body moves that set to m_copy; read later, it
// would name the copy's own connection and the destructor could not undo the move. The UUID keeps
// the names of two browsers' connections apart.
BackupBrowser::BackupBrowser(const Places &places, BackupLists &lists, StockLists &stock, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_places(places), m_view(lists.view), m_tables(lists.view.database()),
      m_copy(QStringLiteral("Query2-") + QUuid::createUuid().toString(QUuid::WithoutBraces)), m_boxes(boxes),
      m_list(new QTableWidget(1, 1, this)), m_grid(new DataGrid(this))
{
    m_view.setDatabase(m_copy);
    m_list->setObjectName(BackupObjectNames::backupList);
    m_list->setAccessibleName(tr("Откат на дату"));
    m_list->setHorizontalHeaderLabels({tr("Откат на дату")});
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->verticalHeader()->setDefaultSectionSize(listRowHeight);
    m_list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_list->setColumnWidth(0, listColumnWidth);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFixedWidth(listWidth);
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::Base, paleYellow);
    m_list->setPalette(palette);
    // Mouse events of a Qt item view arrive at its viewport, not at the table itself, so the
    // filter has to sit there.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTableWidget::currentCellChanged, this, &BackupBrowser::onCurrentCellChanged);
    connect(m_list, &QTableWidget::cellClicked, this, &BackupBrowser::onListClicked);

    auto *model = new RecordSetModel(m_view, this);
    m_grid->setObjectName(BackupObjectNames::backupView);
    m_grid->setAccessibleName(tr("Резервная копия"));
    // The drop-downs offer the values of the stock table as it is now, not those of the copy.
    StockGrid::showStockRecords(*m_grid, *model, copyColumns(), stock, boxes);
    m_grid->hide(); // until a copy has been opened
    connect(m_grid, &DataGrid::filterApplied, this, &BackupBrowser::applyFilterRow);
    connect(&m_view, &RecordSet::opened, this, &BackupBrowser::updateTotals);
    connect(&m_view, &RecordSet::closed, this, &BackupBrowser::updateTotals);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list, 0, Qt::AlignLeft);
    layout->addWidget(m_grid, 1);
}

BackupBrowser::~BackupBrowser()
{
    // m_copy is destroyed right after this body while the record set lives on outside, so it must
    // not keep referring to it.
    m_view.setDatabase(m_tables);
}

QString BackupBrowser::copyPath(const QString &fileName) const
{
    return QDir(m_places.backupFolder()).filePath(fileName);
}

void BackupBrowser::fillList()
{
    const QStringList names = BackupNames::entries(m_places.backupFolder());
    {
        // Filling is no choice of the user's: the copy opened is the last one, below.
        const QSignalBlocker blocker(m_list);
        m_list->clearContents();
        // An empty folder still leaves one row, max(0, 1) = 1, but without an item;
        // openSelectedCopy finds no item there and does nothing.
        m_list->setRowCount(std::max<int>(int(names.size()), 1));
        for (int row = 0; row < names.size(); ++row) {
            auto *item = new QTableWidgetItem(names.at(row));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_list->setItem(row, 0, item);
        }
        if (!names.isEmpty())
            m_list->setCurrentCell(int(names.size()) - 1, 0);
    }
    if (names.isEmpty())
        throw Failure(tr("В папке «%1» нет резервных копий.").arg(m_places.backupFolder()));
    openCopy(names.last());
}

void BackupBrowser::openSelectedCopy()
{
    const QTableWidgetItem *item = m_list->currentItem();
    const QString name = item ? item->text() : QString();
    if (name.isEmpty())
        return;
    runGuarded(m_boxes, [this, &name] { openCopy(name); });
}

// The view is closed and the name cleared before the connection changes, and the name is set again
// only once open has succeeded. After a failure copyOnView is therefore empty and never names the
// previous copy.
void BackupBrowser::openCopy(const QString &fileName)
{
    RecordSet &view = m_view;
    view.close();
    m_copyOnView.clear();
    view.setStatement(QString());
    try {
        m_copy.connectToStockCopy(copyPath(fileName));
        view.setStatement(QStringLiteral("select * from ZarvoBase"));
        view.open();
    } catch (const Failure &failure) {
        // Drops the connection to the file that would not open; the new Failure names the copy and
        // carries the first one's message as its cause.
        m_copy.disconnect();
        throw Failure(withCause(tr("Резервная копия «%1» не открывается.").arg(fileName), failure.message()));
    }
    m_copyOnView = fileName;
    m_grid->show();
}

void BackupBrowser::applyFilterRow()
{
    runGuarded(m_boxes, [this] {
        // The filter is set even while no copy is open; only the refresh needs an open record set.
        m_view.setFilter(ListFilters::fromCells(m_grid->filterEntries()));
        if (m_view.isOpen())
            m_view.refresh();
    });
}

void BackupBrowser::updateTotals()
{
    runGuarded(m_boxes, [this] {
        // Closing runs this too, so the previous copy's sum is blanked before the next copy is
        // opened.
        m_grid->setFooterValue(QStringLiteral("Summa"),
                               m_view.isOpen() ? TextForms::money(m_view.sum(QStringLiteral("Summa"))) : QString());
    });
}

void BackupBrowser::onCurrentCellChanged()
{
    // The keyboard changes the row while m_pressing is false, so it leaves no mark that would
    // swallow a later click.
    if (m_pressing)
        m_pressMovedSelection = true;
    openSelectedCopy();
}

// With row 5 current, a press on row 3 changes the current cell, which opens the copy and sets the
// mark; the click that follows on release finds true, resets it and opens nothing. A press on row
// 5 changes no cell, the mark stays false and the click reopens the copy.
void BackupBrowser::onListClicked()
{
    // A click on the selected row opens its copy again, as one on another row opens that one.
    if (!std::exchange(m_pressMovedSelection, false))
        openSelectedCopy();
}

bool BackupBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_pressing = true;
            // A press dragged off its row may end without a click, so a mark left from it is
            // cleared here.
            m_pressMovedSelection = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_pressing = false;
        }
    }
    // The event is only observed and still goes on to the table. The filter sees it first, so
    // m_pressing is already set when the press moves the current cell.
    return QWidget::eventFilter(watched, event);
}
