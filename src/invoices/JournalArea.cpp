/*
 * Stacks two read-only grids in a vertical splitter, the journal above the lines, each over a
 * model of a record set passed in by reference. The journal's current row is kept in step both
 * ways: a row picked in the grid moves the record set, and a move of the record set brings the
 * grid along. Each direction compares the rows first, which ends the exchange once both agree.
 */
#include "invoices/JournalArea.h"

#include "storage/RecordSet.h"
#include "storage/RecordSetModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {
QTableView *makeGrid(const QString &name, const QString &accessibleName, RecordSetModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setAccessibleName(accessibleName);
    // The view gets its selection model from this call, so the constructor can connect to it only
    // afterwards.
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}
} // namespace

JournalArea::JournalArea(RecordSet &journal, RecordSet &lines, QWidget *parent)
    : QWidget(parent), m_journal(journal), m_lines(lines)
{
    // A view does not own its model, so the area does, as parent.
    auto *journalModel = new RecordSetModel(journal, this);
    journalModel->setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
    journalModel->setForm(QStringLiteral("Chislo"), RecordSetModel::Form::DateTime);
    auto *linesModel = new RecordSetModel(lines, this);
    linesModel->setForm(QStringLiteral("Kol"), RecordSetModel::Form::Number);
    linesModel->setForm(QStringLiteral("Price"), RecordSetModel::Form::Money);
    linesModel->setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("RxSplitter2"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    auto *upper = new QWidget(splitter);
    upper->setObjectName(QStringLiteral("SecretPanel4"));
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    m_journalGrid = makeGrid(QStringLiteral("DBGridEh10"), tr("Накладные"), journalModel, upper);
    upperLayout->addWidget(m_journalGrid);

    auto *lower = new QWidget(splitter);
    lower->setObjectName(QStringLiteral("SecretPanel3"));
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_linesGrid = makeGrid(QStringLiteral("DBGridEh9"), tr("Товары накладной"), linesModel, lower);
    lowerLayout->addWidget(m_linesGrid);

    splitter->addWidget(upper);
    splitter->addWidget(lower);
    // Extra height goes to the journal, while the lines keep theirs.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({300, 318});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // The grid's current row and the journal's current row are one.
    connect(m_journalGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The index is invalid when the grid loses its current row, and the record set
                // then stays where it is. When followRecordSet sets row 4, this runs with 4 on
                // both sides and moves nothing.
                if (current.isValid() && current.row() != m_journal.currentRow())
                    m_journal.moveTo(current.row());
            });
    connect(&m_journal, &RecordSet::currentRowChanged, this, &JournalArea::followRecordSet);
}

void JournalArea::followRecordSet()
{
    const int row = m_journal.currentRow();
    // A negative row leaves the grid as it is. After a click in column 3 the rows already match,
    // so returning here also keeps the current cell from jumping to column 0.
    if (row < 0 || m_journalGrid->currentIndex().row() == row)
        return;
    const QModelIndex index = m_journalGrid->model()->index(row, 0);
    m_journalGrid->setCurrentIndex(index);
    m_journalGrid->scrollTo(index);
}

void JournalArea::showLastInvoice()
{
    // The focus moves even when the journal is closed; only the step to the last row needs it
    // open.
    m_journalGrid->setFocus();
    if (m_journal.isOpen())
        m_journal.last();
}
