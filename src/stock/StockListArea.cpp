#include "stock/StockListArea.h"

#include "storage/RecordSet.h"
#include "storage/RecordSetModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

StockListArea::StockListArea(RecordSet &stockList, QWidget *parent)
    : QWidget(parent), m_stockList(stockList), m_model(new RecordSetModel(stockList, this)), m_grid(new QTableView(this))
{
    m_model->setForm(QStringLiteral("Kol"), RecordSetModel::Form::Number);
    m_model->setForm(QStringLiteral("Price"), RecordSetModel::Form::Money);
    m_model->setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
    m_model->setForm(QStringLiteral("Data"), RecordSetModel::Form::Date);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setAccessibleName(tr("Склад"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}
