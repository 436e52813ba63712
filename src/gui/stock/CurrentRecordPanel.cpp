/*
 * Shows the stock list's current record in a form and lets the user change it or use it as the
 * entry for an invoice line. loadCurrentRecord reads the record and hands it to load, which fills
 * the editors, keeps the record's ID and clears the modified flags; updateRecord later relies on
 * that ID and those flags. m_mode decides which buttons show and whether a load also sets the
 * shipment limits, so setInvoiceMode stores it before loading. The range of the quantity comes
 * from CurrentRecordRules through applyQuantity.
 */
#include "gui/stock/CurrentRecordPanel.h"

#include "gui/widgets/Looks.h"

#include "gui/stock/StockObjectNames.h"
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
    setObjectName(StockObjectNames::currentRecordPanel);

    // Made in the order of the rows on screen, because Qt's default tab order follows the order of
    // creation: the six texts, quantity, price, then the buttons.
    m_category = new ComboTextEdit(&boxes, this);
    m_category->setObjectName(StockObjectNames::categoryEdit);
    m_category->setList(lists.categories, QStringLiteral("Name"));
    m_name = new TextEdit(&boxes, this);
    m_name->setObjectName(StockObjectNames::nameEdit);
    Looks::boldColoured(m_name, Qt::red, QPalette::Text);
    m_section = new ComboTextEdit(&boxes, this);
    m_section->setObjectName(StockObjectNames::sectionEdit);
    m_section->setList(lists.sections, QStringLiteral("Podgroup"));
    m_article = new TextEdit(&boxes, this);
    m_article->setObjectName(StockObjectNames::articleEdit);
    Looks::boldColoured(m_article, Qt::blue, QPalette::Text);
    m_maker = new ComboTextEdit(&boxes, this);
    m_maker->setObjectName(StockObjectNames::makerEdit);
    m_maker->setList(lists.makers, QStringLiteral("Firma"));
    m_country = new ComboTextEdit(&boxes, this);
    m_country->setObjectName(StockObjectNames::countryEdit);
    m_country->setList(lists.countries, QStringLiteral("Strana"));

    m_quantity = new NumberEdit(this);
    m_quantity->setObjectName(StockObjectNames::quantityEdit);
    m_quantity->setDecimalPlaces(0);
    m_quantity->setSpinButtons(true);
    m_price = new NumberEdit(this);
    m_price->setObjectName(StockObjectNames::priceEdit);
    m_price->setDecimalPlaces(2);
    m_price->setCurrency(true);
    m_price->setCalculatorButton(true);

    m_update = makeButton(StockObjectNames::updateRecordButton, tr("Изменить (обновить) запись в основной таблице"),
                          style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_remove = makeButton(StockObjectNames::removeLineButton, tr("Удалить запись из накладной"),
                          style()->standardIcon(QStyle::SP_TrashIcon));
    m_add =
        makeButton(StockObjectNames::addLineButton, tr("Добавить запись в накладную"), style()->standardIcon(QStyle::SP_ArrowUp));
    // Matches the idle value m_mode starts with, since setInvoiceMode is not run at creation.
    m_remove->hide();
    m_add->hide();
    connect(m_update, &QToolButton::clicked, this, &CurrentRecordPanel::updateRecord);
    // A signal joined to a signal: the click passes straight on and nothing in the panel changes.
    connect(m_add, &QToolButton::clicked, this, &CurrentRecordPanel::addLineClicked);
    connect(m_remove, &QToolButton::clicked, this, &CurrentRecordPanel::removeLineClicked);
    connect(m_quantity, &NumberEdit::exited, this, [this] { emit quantityExited(m_quantity->text(), m_quantity->maxValue()); });
    connect(m_price, &NumberEdit::exited, this, [this] { emit priceExited(m_price->text()); });

    auto *layout = new QGridLayout(this);
    // Columns 1 and 3 hold the editors and share the spare width; the captions in columns 0 and 2
    // get no stretch.
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    const std::pair<QString, QWidget *> texts[] = {
        {tr("Категория:"), m_category}, {tr("Наименование:"), m_name}, {tr("Раздел:"), m_section},
        {tr("Артикул:"), m_article},    {tr("Фирма:"), m_maker},       {tr("Страна:"), m_country},
    };
    // Counts the grid rows: the texts take rows 0 to 5, each editor spanning columns 1 to 3,
    // quantity and price share row 6 and the buttons get row 7. A further entry in texts moves the
    // rest down by itself.
    int row = 0;
    for (const auto &[caption, editor] : texts) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(editor);
        layout->addWidget(label, row, 0);
        layout->addWidget(editor, row, 1, 1, 3);
        ++row;
    }
    auto *quantityLabel = new QLabel(tr("Кол-во:"), this);
    quantityLabel->setBuddy(m_quantity);
    auto *priceLabel = new QLabel(tr("Цена:"), this);
    priceLabel->setBuddy(m_price);
    layout->addWidget(quantityLabel, row, 0);
    layout->addWidget(m_quantity, row, 1);
    layout->addWidget(priceLabel, row, 2);
    layout->addWidget(m_price, row, 3);
    ++row;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Hidden buttons take no room in the layout, so whichever set the mode shows sits at the right
    // end, behind the stretch.
    for (QToolButton *button : {m_add, m_remove, m_update})
        buttons->addWidget(button);
    layout->addLayout(buttons, row, 0, 1, 4);

    // The state at creation: texts and price editable and empty, quantity read-only, 0 to 1000000.
    applyQuantity(CurrentRecordRules::startUp());
    m_price->setMinValue(0.0);
    m_price->setMaxValue(0.0);
    // Reads no list yet: the editors are blanked and the ID stays null until loadCurrentRecord or
    // setInvoiceMode is called.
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
    // The button has an icon and no text, so the hint also serves as its name for assistive
    // technology.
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
        // Only the read-only flag of the quantity changes here; its range and the locks on the
        // texts stay as the preceding mode left them.
        m_quantity->setReadOnly(false);
        loadCurrentRecord();
        break;
    case InvoiceMode::Shipment:
        loadCurrentRecord();
        setShipmentLimits();
        break;
    case InvoiceMode::Idle:
        loadCurrentRecord();
        // Lifts the locks a shipment put on the texts and makes the quantity read-only again after
        // a receipt or shipment.
        setFreeEntry();
        break;
    }
}

PanelValues CurrentRecordPanel::values() const
{
    PanelValues values;
    // Filled by position: category, name, section, article, maker, country. All six are texts, so
    // the compiler would not notice two of them swapped.
    values.goods = {m_category->text(), m_name->text(), m_section->text(), m_article->text(), m_maker->text(), m_country->text()};
    // A text that holds no number counts as empty.
    values.quantityText = m_quantity->hasValue() ? m_quantity->text() : QString();
    // The number is passed on even when quantityText is empty, so the text is what tells an empty
    // editor from a typed 0.
    values.quantity = m_quantity->value();
    values.quantityMax = m_quantity->maxValue();
    values.priceText = m_price->hasValue() ? m_price->text() : QString();
    values.price = m_price->value();
    return values;
}

void CurrentRecordPanel::setQuantity(double value)
{
    m_quantity->setValue(value);
}

void CurrentRecordPanel::setPrice(double value)
{
    m_price->setValue(value);
}

void CurrentRecordPanel::load(const std::optional<StockRecord> &stock)
{
    // Empty texts and zeros when the stock list has no current record.
    const StockRecord record = stock.value_or(StockRecord{});
    // With no current record the ID is null, which updateRecord tests before it writes anything.
    m_loadedId = stock ? QVariant(record.id) : QVariant();
    m_category->setText(record.goods.category);
    m_section->setText(record.goods.section);
    m_article->setText(record.goods.article);
    m_maker->setText(record.goods.maker);
    m_country->setText(record.goods.country);
    m_name->setText(record.goods.name);
    // The price as currency keeps it: four decimal places.
    m_price->setValue(Values::money(record.price));
    m_quantity->setValue(record.quantity);
    for (QLineEdit *editor :
         std::initializer_list<QLineEdit *>{m_category, m_name, m_section, m_article, m_maker, m_country, m_quantity, m_price}) {
        // Setting a text leaves the cursor at its end; moving it to 0 shows the start of a text
        // longer than its editor. Clearing the flag makes anyModified count only changes made
        // after this load.
        editor->setCursorPosition(0);
        editor->setModified(false);
    }
}

void CurrentRecordPanel::applyQuantity(const CurrentRecordRules::QuantityLimits &limits)
{
    m_quantity->setMaxValue(limits.maxValue);
    // Limits without a minimum leave the editor the one it had.
    if (limits.minValue)
        m_quantity->setMinValue(*limits.minValue);
    m_quantity->setReadOnly(limits.readOnly);
}

void CurrentRecordPanel::loadCurrentRecord()
{
    // The maximum still belongs to the record shown before. Going from a record with 3 in stock to
    // one with 40, the limit of 3 is lifted first, then 40 is loaded, and only then is the new
    // limit set from the new record.
    if (m_mode == InvoiceMode::Shipment)
        setFreeEntry();
    load(StockRecord::current(m_lists.list));
    if (m_mode == InvoiceMode::Shipment)
        setShipmentLimits();
}

void CurrentRecordPanel::setFreeEntry()
{
    for (QLineEdit *editor :
         std::initializer_list<QLineEdit *>{m_category, m_name, m_section, m_article, m_maker, m_country, m_price})
        editor->setReadOnly(false);
    applyQuantity(CurrentRecordRules::freeEntry());
}

void CurrentRecordPanel::setShipmentLimits()
{
    // The price is not in this list, so a shipment does not lock it.
    for (QLineEdit *editor : std::initializer_list<QLineEdit *>{m_category, m_name, m_section, m_article, m_maker, m_country})
        editor->setReadOnly(true);
    // The limit comes from the list's current record, not from the quantity editor, whose number
    // the user may have changed. A stock of 12 passes 12 to the rules; a list without a current
    // record passes 0.
    const std::optional<StockRecord> stock = StockRecord::current(m_lists.list);
    applyQuantity(CurrentRecordRules::shipment(stock ? stock->quantity : 0.0));
}

CurrentRecordRules::WriteBack CurrentRecordPanel::edits() const
{
    // The same order by position as in values(). The quantity is left out, so updateRecord passes
    // on only the texts and the price.
    return {{m_category->text(), m_name->text(), m_section->text(), m_article->text(), m_maker->text(), m_country->text()},
            m_price->value()};
}

bool CurrentRecordPanel::anyModified() const
{
    // QLineEdit sets this flag when the user edits and load clears it, so typing a value and then
    // typing the old one back still counts as modified.
    for (const QLineEdit *editor : std::initializer_list<const QLineEdit *>{m_category, m_name, m_section, m_article, m_maker,
                                                                            m_country, m_quantity, m_price}) {
        if (editor->isModified())
            return true;
    }
    return false;
}

void CurrentRecordPanel::updateRecord()
{
    // Each return below leaves only this lambda. The checks run from cheap to final: edits
    // present, a record loaded, a valid price, the user's consent; nothing is written before all
    // four hold.
    runGuarded(m_boxes, [this] {
        if (!anyModified())
            return;
        // The record written is the one the editors were loaded from, even if the stock list's
        // current row has moved since (by keyboard or by a refresh).
        if (m_loadedId.isNull()) {
            m_boxes.inform(tr("Нет записи для изменения: выберите запись в списке товаров."));
            return;
        }
        // A price text that holds no number is stopped here, before the question is asked, so
        // value() is never written for it.
        if (!m_price->hasValue())
            throw Failure(tr("Проверьте цену: в поле «Цена:» должно быть число."));
        if (!m_boxes.confirm(tr("Применить изменения?"), MessageBoxes::Buttons::OkCancel))
            return;
        // Made after the question, so the wait cursor does not cover it; it lasts to the end of
        // the lambda.
        const WaitCursor waiting;
        RecordSet &stockList = m_lists.list;
        // Remembered before the refresh reopens the list. It is a position and not an ID: if the
        // edit changes the order of the rows, another record may stand there afterwards. A
        // negative row means there was no current one, and no move is made.
        const int row = stockList.currentRow();
        const int changed = CurrentRecordRules::writeBack(stockList.database(), m_loadedId, edits());
        // Reopened with its statement and filter, so hidden sold-out goods stay hidden.
        stockList.refresh();
        if (row >= 0)
            stockList.moveTo(row);
        // Told after the refresh, so the list behind the message has already been read anew.
        if (changed == 0)
            m_boxes.inform(tr("Запись не изменена: её больше нет в таблице (возможно, её удалили "
                              "на другом рабочем месте)."));
    });
}
