#include "gui/invoices/PendingInvoicePanel.h"

#include "invoices/InvoiceLists.h"
#include "stock/StockLists.h"

#include "gui/invoices/InvoiceObjectNames.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/GoodsColumns.h"
#include "gui/stock/ReferenceLists.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridBinding.h"
#include "gui/widgets/Looks.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WaitCursor.h"
#include "stock/ListFilters.h"
#include "storage/TextForms.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

// The columns of the pending grid. Only the four with a list of the stock table filter it, a
// narrowed article shows no tooltip, and the totals keep to one line.
QList<GridColumnSpec> pendingColumns()
{
    using F = GoodsColumns::FilterCell;
    return GoodsColumns::columns(
        {
            {.field = "Name", .width = 90},
            {.field = "Grup", .width = 120, .filter = F::None},
            {.field = "Podgroup", .width = 90},
            {.field = "Artikul", .width = 80, .filter = F::None, .tooltipWhenNarrow = false},
            {.field = "Firma", .width = 90},
            {.field = "Strana", .width = 90},
            {.field = "Kol", .width = 60, .filter = F::None},
            {.field = "Price", .width = 80, .filter = F::None},
            {.field = "Summa", .width = 90},
        },
        {.totalsWrap = false});
}

QToolButton *makeButton(const QString &name, const QString &caption, const QString &hint, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    button->setAccessibleName(caption);
    if (!hint.isEmpty())
        button->setAccessibleDescription(hint);
    // A click leaves the focus where it was, so the editors' exit handlers do not run;
    // Tab still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

PendingInvoicePanel::PendingInvoicePanel(Database &database, InvoiceLists &invoices, StockLists &stock,
                                         CurrentRecordPanel &currentRecord, MessageBoxes &boxes, const Clock &clock,
                                         const QString &postingIdFile, QWidget *parent)
    : QWidget(parent), m_invoices(invoices), m_currentRecord(currentRecord), m_boxes(boxes),
      m_lines(invoices.pending, stock.list), m_posting(database, invoices, stock, clock, postingIdFile),
      m_model(new RecordSetModel(invoices.pending, this)), m_senders(new RecordSetModel(invoices.senders, this)),
      m_recipients(new RecordSetModel(invoices.recipients, this))
{
    setObjectName(InvoiceObjectNames::pendingInvoice);

    m_caption = new QLabel(this);
    m_caption->setObjectName(InvoiceObjectNames::modeCaption);
    Looks::boldColoured(m_caption, Qt::blue);

    const QList<GridColumnSpec> columns = pendingColumns();
    GoodsColumns::setForms(*m_model, columns);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(InvoiceObjectNames::pendingGrid);
    m_grid->setAccessibleName(tr("Накладная"));
    m_grid->setColumns(columns);
    m_grid->setModel(m_model);
    ReferenceLists::offerInFilterCells(*m_grid, stock);
    m_grid->setFooterRowCount(1);
    GridBinding::followCurrentRow(*m_grid, invoices.pending);
    GridBinding::sortByTitles(*m_grid, invoices.pending, boxes);
    GridBinding::findInRecordSet(*m_grid, *m_model, boxes);
    connect(m_grid, &DataGrid::filterApplied, this, &PendingInvoicePanel::applyFilterRow);
    // A click in the pending grid loads the stock list's current record, not the clicked line.
    connect(m_grid, &DataGrid::cellClicked, this,
            [this] { runGuarded(m_boxes, [this] { m_currentRecord.loadCurrentRecord(); }); });
    connect(&invoices.pending, &RecordSet::opened, this, &PendingInvoicePanel::updateTotals);
    connect(&invoices.pending, &RecordSet::closed, this, &PendingInvoicePanel::updateTotals);

    m_sender = new ComboTextEdit(&boxes, this);
    m_sender->setObjectName(InvoiceObjectNames::senderEdit);
    m_senderLabel = new QLabel(tr("Отправитель:"), this);
    m_senderLabel->setObjectName(InvoiceObjectNames::senderLabel);
    m_senderLabel->setBuddy(m_sender);
    m_recipient = new ComboTextEdit(&boxes, this);
    m_recipient->setObjectName(InvoiceObjectNames::recipientEdit);
    m_recipientLabel = new QLabel(tr("Получатель:"), this);
    m_recipientLabel->setObjectName(InvoiceObjectNames::recipientLabel);
    m_recipientLabel->setBuddy(m_recipient);

    m_receipt = makeButton(InvoiceObjectNames::receiptButton, tr("Принять товар"), QString(), this);
    m_shipment = makeButton(InvoiceObjectNames::shipmentButton, tr("Отгрузить товар"), QString(), this);
    m_close = makeButton(InvoiceObjectNames::closeButton, tr("Закрыть"), tr("Не проводить накладную"), this);
    m_post = makeButton(InvoiceObjectNames::postButton, tr("Применить"), tr("Провести накладную"), this);
    connect(m_receipt, &QToolButton::clicked, this, &PendingInvoicePanel::beginReceipt);
    connect(m_shipment, &QToolButton::clicked, this, &PendingInvoicePanel::beginShipment);
    connect(m_close, &QToolButton::clicked, this, &PendingInvoicePanel::closeUnposted);
    connect(m_post, &QToolButton::clicked, this, &PendingInvoicePanel::postInvoice);

    // The add and remove buttons and the number editors belong to the current-record panel.
    connect(&currentRecord, &CurrentRecordPanel::removeLineClicked, this, &PendingInvoicePanel::removeLine);
    connect(&currentRecord, &CurrentRecordPanel::addLineClicked, this, &PendingInvoicePanel::addLine);
    connect(&currentRecord, &CurrentRecordPanel::quantityExited, this, &PendingInvoicePanel::onQuantityExited);
    connect(&currentRecord, &CurrentRecordPanel::priceExited, this, &PendingInvoicePanel::onPriceExited);

    // Top to bottom: the mode caption, the pending grid taking the height there is, the sender and
    // recipient, the buttons. In the idle state only the two buttons that begin a mode are left.
    auto *names = new QGridLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->addWidget(m_senderLabel, 0, 0);
    names->addWidget(m_sender, 0, 1);
    names->addWidget(m_recipientLabel, 1, 0);
    names->addWidget(m_recipient, 1, 1);
    names->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *button : {m_receipt, m_shipment, m_close, m_post})
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    layout->addWidget(m_grid, 1);
    layout->addLayout(names);
    layout->addLayout(buttons);
    layout->addStretch(0);

    setTabOrder(m_sender, m_recipient);
    setTabOrder(m_recipient, m_close);
    setTabOrder(m_close, m_post);

    m_caption->clear();
    showMode(false);
    updateTotals();
}

PendingInvoicePanel::~PendingInvoicePanel() = default;

InvoiceMode PendingInvoicePanel::mode() const
{
    return modeOfCaption(m_caption->text());
}

void PendingInvoicePanel::showMode(bool on)
{
    m_caption->setVisible(on);
    for (QWidget *widget :
         std::initializer_list<QWidget *>{m_grid, m_senderLabel, m_sender, m_recipientLabel, m_recipient, m_close, m_post})
        widget->setVisible(on);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_receipt, m_shipment})
        widget->setVisible(!on);
}

void PendingInvoicePanel::beginMode(InvoiceMode mode)
{
    runGuarded(m_boxes, [this, mode] {
        // Emptied first: when that fails, nothing has switched and the panel stays idle.
        m_lines.clear();
        m_posting.discardInterrupted();
        // A new invoice never starts with lines hidden by the filter the last one was left with.
        m_grid->clearFilterTexts();
        m_invoices.pending.clearFilter();
        const bool receipt = mode == InvoiceMode::Receipt;
        m_caption->setText(captionOfMode(mode));
        // In shipment mode the lists are exchanged: goods go out to those who sent to the stock
        // before, and come from those it shipped to.
        m_sender->setList(nullptr, QString());
        m_sender->setList(receipt ? m_senders : m_recipients, receipt ? QStringLiteral("Sender") : QStringLiteral("Recipien"));
        m_recipient->setList(nullptr, QString());
        m_recipient->setList(receipt ? m_recipients : m_senders, receipt ? QStringLiteral("Recipien") : QStringLiteral("Sender"));
        m_recipient->setText(QString());
        m_sender->setText(QString());
        showMode(true);
        m_currentRecord.setInvoiceMode(mode);
    });
}

void PendingInvoicePanel::beginReceipt()
{
    beginMode(InvoiceMode::Receipt);
}

void PendingInvoicePanel::beginShipment()
{
    beginMode(InvoiceMode::Shipment);
}

void PendingInvoicePanel::closeUnposted()
{
    runGuarded(m_boxes, [this] {
        if (m_lines.hasLines()) {
            if (!m_boxes.confirm(InvoiceMessages::deleteInvoiceQuestion(), MessageBoxes::Buttons::OkCancel))
                return;
            m_lines.clear();
            m_posting.discardInterrupted();
        }
        showMode(false);
        m_caption->clear();
        m_currentRecord.setInvoiceMode(InvoiceMode::Idle);
    });
}

void PendingInvoicePanel::postInvoice()
{
    runGuarded(m_boxes, [this] {
        const WaitCursor waiting;
        const InvoiceMode posting = mode() == InvoiceMode::Receipt ? InvoiceMode::Receipt : InvoiceMode::Shipment;
        using Outcome = InvoicePosting::Outcome;
        const InvoicePosting::Verdict verdict = m_posting.post(m_sender->text(), m_recipient->text(), posting);
        const Outcome outcome = verdict.outcome;
        // After a refusal or a failure the mode, the lines and the names stay for a correction.
        if (outcome == Outcome::Refused) {
            m_boxes.inform(verdict.message);
            return;
        }
        if (outcome == Outcome::Failed) {
            m_boxes.error(verdict.message);
            return;
        }
        // On a server the last posting, whose answer was lost, had been stored: this one is
        // told so and ends as a posting does.
        if (outcome == Outcome::AlreadyPosted)
            m_boxes.inform(verdict.message);
        m_currentRecord.setFreeEntry();
        const bool stored = outcome == Outcome::Posted || outcome == Outcome::AlreadyPosted;
        if (stored) {
            // The invoice is stored: whatever happens while the lists are reopened, the panel
            // leaves the mode, so the same lines cannot be posted twice by a second press.
            runGuarded(m_boxes, [this] { m_posting.refreshAfterPosting(); });
        }
        showMode(false);
        m_caption->clear();
        m_currentRecord.setInvoiceMode(InvoiceMode::Idle);
        // Stored, but its lines stayed in the working table: the next mode empties it.
        if (outcome == Outcome::Posted && !verdict.message.isEmpty())
            m_boxes.error(verdict.message);
        if (stored)
            emit posted();
    });
}

void PendingInvoicePanel::addLine()
{
    runGuarded(m_boxes, [this] {
        const WaitCursor waiting;
        const InvoiceMode shown = mode();
        const PanelValues values = m_currentRecord.values();
        using Added = PendingInvoice::Added;
        const Added added = m_lines.add(shown, values);
        if (added == Added::Refused) {
            m_boxes.inform(InvoiceMessages::checkQuantity());
        } else if (added == Added::NewPriceToConfirm) {
            const bool accepted = m_boxes.confirm(InvoiceMessages::newPriceQuestion(), MessageBoxes::Buttons::YesNo);
            using NewPrice = PendingInvoice::NewPrice;
            m_lines.add(shown, values, accepted ? NewPrice::Accepted : NewPrice::Declined);
        }
    });
}

void PendingInvoicePanel::removeLine()
{
    runGuarded(m_boxes, [this] {
        const WaitCursor waiting;
        if (const QString refusal = m_lines.removeCurrent(); !refusal.isEmpty())
            m_boxes.error(refusal);
    });
}

void PendingInvoicePanel::onQuantityExited(const QString &text, double maxValue)
{
    const InvoiceMode shown = m_caption->isHidden() ? InvoiceMode::Idle : mode();
    const PendingInvoice::QuantityLeft left = PendingInvoice::quantityLeft(shown, text, maxValue);
    if (left.exceeded)
        m_boxes.inform(InvoiceMessages::quantityExceeded());
    if (left.setToZero)
        m_currentRecord.setQuantity(0);
}

void PendingInvoicePanel::onPriceExited(const QString &text)
{
    if (PendingInvoice::priceLeft(text))
        m_currentRecord.setPrice(0);
}

void PendingInvoicePanel::applyFilterRow()
{
    runGuarded(m_boxes, [this] {
        RecordSet &pending = m_invoices.pending;
        pending.setFilter(ListFilters::fromCells(m_grid->filterEntries()));
        if (pending.isOpen())
            pending.refresh();
    });
}

void PendingInvoicePanel::updateTotals()
{
    runGuarded(m_boxes, [this] {
        const RecordSet &pending = m_invoices.pending;
        const QString total = pending.isOpen() ? TextForms::money(pending.sum(QStringLiteral("Summa"))) : QString();
        m_grid->setFooterValue(QStringLiteral("Grup"), total);
        m_grid->setFooterValue(QStringLiteral("Summa"), total);
    });
}
