/*
 * Builds the group that holds the period of the reports and reads it back as one PeriodChoice. The
 * constructor puts the two date fields side by side above the sender and recipient boxes, whose
 * lists are models over the record sets of InvoiceLists. Dates and names set from outside land in
 * the same fields the user edits, and periodChoice() hands on their text as it stands, without
 * checking it.
 */
#include "gui/reports/ResultsBox.h"

#include "gui/reports/ReportObjectNames.h"
#include "gui/widgets/DateEdit.h"
#include "gui/widgets/ListText.h"
#include "gui/widgets/RecordSetModel.h"
#include "invoices/InvoiceLists.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {
QComboBox *makeLookup(const char *name, RecordSet &list, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // On an editable box setCurrentText() accepts any text; on a fixed one it would do nothing for
    // a name the list lacks, and showInvoiceParties() relies on it.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A long name in the list must not push the box's label out of the narrow group.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
    box->setModel(new RecordSetModel(list, box));
    // setModel() makes a row current when the list already has rows, so the choice is taken back
    // after it, not before.
    box->setCurrentIndex(-1);
    // Empty until the user or a click in the journal gives a name, whatever the list reads.
    keepTextWhileListChanges(*box);
    return box;
}

DateEdit *makeDateField(const char *name, const QString &hint, QWidget *parent)
{
    auto *field = new DateEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setToolTip(hint);
    // The row of dates gets no label, so the hint also serves as the name a screen reader gives
    // the field.
    field->setAccessibleName(hint);
    return field;
}
} // namespace

ResultsBox::ResultsBox(InvoiceLists &invoices, QWidget *parent)
    : QGroupBox(tr("Результаты"), parent),
      m_start(makeDateField(ReportObjectNames::startDate, tr("Диапазон поиска: начальная дата"), this)),
      m_end(makeDateField(ReportObjectNames::endDate, tr("Диапазон поиска: конечная дата"), this)),
      m_sender(makeLookup(ReportObjectNames::senderBox, invoices.senders, this)),
      m_recipient(makeLookup(ReportObjectNames::recipientBox, invoices.recipients, this)), m_layout(new QFormLayout(this))
{
    setObjectName(ReportObjectNames::resultsBox);
    auto *period = new QHBoxLayout;
    period->addWidget(m_start);
    period->addWidget(m_end);
    m_layout->addRow(period);
    auto *senderLabel = new QLabel(tr("Отправитель:"), this);
    senderLabel->setBuddy(m_sender);
    auto *recipientLabel = new QLabel(tr("Получатель:"), this);
    recipientLabel->setBuddy(m_recipient);
    m_layout->addRow(senderLabel, m_sender);
    m_layout->addRow(recipientLabel, m_recipient);
}

void ResultsBox::showInvoiceParties(const QString &sender, const QString &recipient)
{
    m_sender->setCurrentText(sender);
    m_recipient->setCurrentText(recipient);
}

void ResultsBox::setPeriodDates(const QDate &date)
{
    m_start->setDate(date);
    m_end->setDate(date);
}

PeriodChoice ResultsBox::periodChoice() const
{
    // The values go in by position: start, end, sender, recipient. Swapping two of them still
    // compiles, as all four are texts.
    return {m_start->text(), m_end->text(), m_sender->currentText(), m_recipient->currentText()};
}

void ResultsBox::addButtonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    for (QWidget *button : buttons)
        row->addWidget(button);
    row->addStretch(1);
    // Adding the row to the group's layout also makes the buttons children of the group, whatever
    // parent they were made with. Rows are appended, so the order of the calls is their order on
    // screen.
    m_layout->addRow(row);
}
