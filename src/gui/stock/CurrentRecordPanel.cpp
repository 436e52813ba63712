#include "gui/stock/CurrentRecordPanel.h"

#include "gui/widgets/Looks.h"

#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WaitCursor.h"
#include "stock/InvoiceMode.h"
#include "stock/StockLists.h"
#include "storage/Failure.h"
#include "storage/Values.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

#include <initializer_list>
#include <utility>

CurrentRecordPanel::CurrentRecordPanel(StockLists &lists, MessageBoxes &boxes, QWidget *parent)
    : QGroupBox(tr("Текущая запись"), parent), m_lists(lists), m_boxes(boxes)
{
    setObjectName(QStringLiteral("GroupBox1"));

    m_name = new ComboTextEdit(&boxes, this);
    m_name->setObjectName(QStringLiteral("DBLookupComboboxEh2"));
    m_name->setList(lists.categories, QStringLiteral("Name"));
    m_grup = new TextEdit(&boxes, this);
    m_grup->setObjectName(QStringLiteral("DBEditEh2"));
    Looks::boldColoured(m_grup, Qt::red, QPalette::Text);
    m_podgroup = new ComboTextEdit(&boxes, this);
    m_podgroup->setObjectName(QStringLiteral("DBLookupComboboxEh4"));
    m_podgroup->setList(lists.sections, QStringLiteral("Podgroup"));
    m_artikul = new TextEdit(&boxes, this);
    m_artikul->setObjectName(QStringLiteral("DBEditEh1"));
    Looks::boldColoured(m_artikul, Qt::blue, QPalette::Text);
    m_firma = new ComboTextEdit(&boxes, this);
    m_firma->setObjectName(QStringLiteral("DBLookupComboboxEh6"));
    m_firma->setList(lists.makers, QStringLiteral("Firma"));
    m_strana = new ComboTextEdit(&boxes, this);
    m_strana->setObjectName(QStringLiteral("DBLookupComboboxEh7"));
    m_strana->setList(lists.countries, QStringLiteral("Strana"));

    m_kol = new NumberEdit(this);
    m_kol->setObjectName(QStringLiteral("DBNumberEditEh2"));
    m_kol->setDecimalPlaces(0);
    m_kol->setSpinButtons(true);
    m_price = new NumberEdit(this);
    m_price->setObjectName(QStringLiteral("DBNumberEditEh1"));
    m_price->setDecimalPlaces(2);
    m_price->setCurrency(true);
    m_price->setCalculatorButton(true);

    m_update = makeButton(QStringLiteral("SpeedButton6"), tr("Изменить (обновить) запись в основной таблице"),
                          style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_remove = makeButton(QStringLiteral("SpeedButton7"), tr("Удалить запись из накладной"),
                          style()->standardIcon(QStyle::SP_TrashIcon));
    m_add =
        makeButton(QStringLiteral("SpeedButton8"), tr("Добавить запись в накладную"), style()->standardIcon(QStyle::SP_ArrowUp));
    m_remove->hide();
    m_add->hide();
    connect(m_update, &QToolButton::clicked, this, &CurrentRecordPanel::SpeedButton6Click);
    connect(m_add, &QToolButton::clicked, this, &CurrentRecordPanel::addLineClicked);
    connect(m_remove, &QToolButton::clicked, this, &CurrentRecordPanel::removeLineClicked);
    connect(m_kol, &NumberEdit::exited, this, [this] { emit quantityExited(m_kol->text(), m_kol->maxValue()); });
    connect(m_price, &NumberEdit::exited, this, [this] { emit priceExited(m_price->text()); });

    auto *layout = new QGridLayout(this);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    const std::pair<QString, QWidget *> texts[] = {
        {tr("Категория:"), m_name},  {tr("Наименование:"), m_grup}, {tr("Раздел:"), m_podgroup},
        {tr("Артикул:"), m_artikul}, {tr("Фирма:"), m_firma},       {tr("Страна:"), m_strana},
    };
    int row = 0;
    for (const auto &[caption, editor] : texts) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(editor);
        layout->addWidget(label, row, 0);
        layout->addWidget(editor, row, 1, 1, 3);
        ++row;
    }
    auto *kolLabel = new QLabel(tr("Кол-во:"), this);
    kolLabel->setBuddy(m_kol);
    auto *priceLabel = new QLabel(tr("Цена:"), this);
    priceLabel->setBuddy(m_price);
    layout->addWidget(kolLabel, row, 0);
    layout->addWidget(m_kol, row, 1);
    layout->addWidget(priceLabel, row, 2);
    layout->addWidget(m_price, row, 3);
    ++row;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QToolButton *button : {m_add, m_remove, m_update})
        buttons->addWidget(button);
    layout->addLayout(buttons, row, 0, 1, 4);

    // The state at creation: texts and price editable and empty, quantity read-only, 0 to 1000000.
    applyQuantity(CurrentRecordRules::startUp());
    m_price->setMinValue(0.0);
    m_price->setMaxValue(0.0);
    load(std::nullopt);
}

CurrentRecordPanel::~CurrentRecordPanel() = default;

QToolButton *CurrentRecordPanel::makeButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(20, 20));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // Pressing a button leaves the focus in the editor, so its exit handler does not run;
    // the keyboard still reaches the button with Tab.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

void CurrentRecordPanel::setInvoiceMode(InvoiceMode mode)
{
    m_mode = mode;
    const bool invoice = mode != InvoiceMode::Idle;
    m_remove->setVisible(invoice);
    m_add->setVisible(invoice);
    m_update->setVisible(!invoice);
    switch (mode) {
    case InvoiceMode::Receipt:
        m_kol->setReadOnly(false);
        DBGridEh1CellClick();
        break;
    case InvoiceMode::Shipment:
        DBGridEh1CellClick();
        ReadOnlyClick();
        break;
    case InvoiceMode::Idle:
        DBGridEh1CellClick();
        ReadClick();
        break;
    }
}

PanelValues CurrentRecordPanel::values() const
{
    PanelValues values;
    values.goods = {m_name->text(), m_grup->text(), m_podgroup->text(), m_artikul->text(), m_firma->text(), m_strana->text()};
    // A text that holds no number counts as empty.
    values.quantityText = m_kol->hasValue() ? m_kol->text() : QString();
    values.quantity = m_kol->value();
    values.quantityMax = m_kol->maxValue();
    values.priceText = m_price->hasValue() ? m_price->text() : QString();
    values.price = m_price->value();
    return values;
}

void CurrentRecordPanel::setQuantity(double value)
{
    m_kol->setValue(value);
}

void CurrentRecordPanel::setPrice(double value)
{
    m_price->setValue(value);
}

void CurrentRecordPanel::load(const std::optional<StockRecord> &stock)
{
    // Empty texts and zeros when the stock list has no current record.
    const StockRecord record = stock.value_or(StockRecord{});
    m_loadedId = stock ? QVariant(record.id) : QVariant();
    m_name->setText(record.goods.name);
    m_podgroup->setText(record.goods.podgroup);
    m_artikul->setText(record.goods.artikul);
    m_firma->setText(record.goods.firma);
    m_strana->setText(record.goods.strana);
    m_grup->setText(record.goods.grup);
    // The price as currency keeps it: four decimal places.
    m_price->setValue(Values::money(record.price));
    m_kol->setValue(record.kol);
    for (QLineEdit *editor :
         std::initializer_list<QLineEdit *>{m_name, m_grup, m_podgroup, m_artikul, m_firma, m_strana, m_kol, m_price}) {
        editor->setCursorPosition(0);
        editor->setModified(false);
    }
}

void CurrentRecordPanel::applyQuantity(const CurrentRecordRules::QuantityLimits &limits)
{
    m_kol->setMaxValue(limits.maxValue);
    if (limits.minValue)
        m_kol->setMinValue(*limits.minValue);
    m_kol->setReadOnly(limits.readOnly);
}

void CurrentRecordPanel::DBGridEh1CellClick()
{
    if (m_mode == InvoiceMode::Shipment)
        ReadClick();
    load(StockRecord::current(m_lists.list));
    if (m_mode == InvoiceMode::Shipment)
        ReadOnlyClick();
}

void CurrentRecordPanel::ReadClick()
{
    for (QLineEdit *editor :
         std::initializer_list<QLineEdit *>{m_name, m_grup, m_podgroup, m_artikul, m_firma, m_strana, m_price})
        editor->setReadOnly(false);
    applyQuantity(CurrentRecordRules::freeEntry());
}

void CurrentRecordPanel::ReadOnlyClick()
{
    for (QLineEdit *editor : std::initializer_list<QLineEdit *>{m_name, m_grup, m_podgroup, m_artikul, m_firma, m_strana})
        editor->setReadOnly(true);
    const std::optional<StockRecord> stock = StockRecord::current(m_lists.list);
    applyQuantity(CurrentRecordRules::shipment(stock ? stock->kol : 0.0));
}

CurrentRecordRules::WriteBack CurrentRecordPanel::edits() const
{
    return {{m_name->text(), m_grup->text(), m_podgroup->text(), m_artikul->text(), m_firma->text(), m_strana->text()},
            m_price->value()};
}

bool CurrentRecordPanel::anyModified() const
{
    for (const QLineEdit *editor :
         std::initializer_list<const QLineEdit *>{m_name, m_grup, m_podgroup, m_artikul, m_firma, m_strana, m_kol, m_price}) {
        if (editor->isModified())
            return true;
    }
    return false;
}

void CurrentRecordPanel::SpeedButton6Click()
{
    runGuarded(m_boxes, [this] {
        if (!anyModified())
            return;
        // The record written is the one the editors were loaded from, even if the stock list's
        // current row has moved since (by keyboard or by a refresh).
        if (m_loadedId.isNull()) {
            m_boxes.inform(tr("Нет записи для изменения: выберите запись в списке товаров."));
            return;
        }
        if (!m_price->hasValue())
            throw Failure(tr("Проверьте цену: в поле «Цена:» должно быть число."));
        if (!m_boxes.confirm(tr("Применить изменения?"), MessageBoxes::Buttons::OkCancel))
            return;
        const WaitCursor waiting;
        RecordSet &stockList = m_lists.list;
        const int row = stockList.currentRow();
        const int changed = CurrentRecordRules::writeBack(stockList.database(), m_loadedId, edits());
        // Reopened with its statement and filter, so hidden sold-out goods stay hidden.
        stockList.refresh();
        if (row >= 0)
            stockList.moveTo(row);
        if (changed == 0)
            m_boxes.inform(tr("Запись не изменена: её больше нет в таблице (возможно, её удалили "
                              "на другом рабочем месте)."));
    });
}
