#include "invoices/PendingInvoice.h"

#include "stock/StockRecord.h"
#include "storage/Failure.h"
#include "storage/RecordSets.h"
#include "storage/TextForms.h"
#include "storage/Values.h"
#include "widgets/MessageBoxes.h"

#include <QObject>

namespace {

const QString pendingStatement = QStringLiteral("Select * From Temp");

} // namespace

PendingInvoice::PendingInvoice(RecordSets &sets, MessageBoxes &boxes) : m_sets(sets), m_boxes(boxes) {}

void PendingInvoice::clear()
{
    m_sets.Query14.close();
    RecordSet &scratch = m_sets.Query3;
    scratch.setStatement(QStringLiteral("DELETE FROM Temp WHERE ID<>0"));
    scratch.clearParameters();
    scratch.execute();
}

bool PendingInvoice::hasLines() const
{
    return m_sets.Query14.isOpen() && !m_sets.Query14.isEmpty();
}

void PendingInvoice::reopen()
{
    RecordSet &pending = m_sets.Query14;
    pending.close();
    if (pending.statement() != pendingStatement)
        pending.setStatement(pendingStatement);
    pending.open();
}

PendingInvoice::Added PendingInvoice::add(InvoiceMode mode, const PanelValues &values)
{
    if (mode == InvoiceMode::Shipment) {
        double typed = 0;
        if (values.quantityText.trimmed().isEmpty() || !TextForms::parseNumber(values.quantityText, &typed)
            || typed > values.quantityMax) {
            m_boxes.inform(InvoiceMessages::checkQuantity());
            return Added::Refused;
        }
    }
    // An empty editor holds no number to write.
    if (values.quantityText.trimmed().isEmpty())
        throw Failure(QObject::tr("Не указано количество товара."));
    if (values.priceText.trimmed().isEmpty())
        throw Failure(QObject::tr("Не указана цена товара."));

    Added result = Added::Updated;
    if (updateLineOf(values) == 0) {
        int id = 0;
        const std::optional<StockRecord> stock = StockRecord::current(m_sets.Query1);
        if (stock && stock->goods == values.goods) {
            if (Values::money(values.price) != Values::money(stock->price)
                && !m_boxes.confirm(InvoiceMessages::newPriceQuestion(), MessageBoxes::Buttons::YesNo)) {
                reopen();
                return Added::Declined;
            }
            id = stock->id;
        } else {
            id = nextHandEnteredId();
        }
        // A line of the same stock record may stand under the texts it had before another
        // workstation changed them: that line is replaced, so each stock record has one line.
        if (id < handEnteredFrom && updateLineById(id, values) > 0) {
            result = Added::Updated;
        } else {
            insertLine(id, values);
            result = Added::Inserted;
        }
    }
    reopen();
    return result;
}

namespace {
// A pending line's texts, quantity and price written anew; the condition that picks the line follows.
QString updateLineStatement()
{
    return QStringLiteral("Update Temp Set Name=:TName, Grup=:TGrup, Podgroup=:TPodgroup, Artikul=:TArtikul, "
                          "Firma=:TFirma, Strana=:TStrana, Kol=:TKol, Price=:TPrice Where ");
}
} // namespace

void PendingInvoice::bindValues(const PanelValues &values)
{
    RecordSet &scratch = m_sets.Query3;
    scratch.setParameter(QStringLiteral("TName"), storedText(values.goods.category));
    scratch.setParameter(QStringLiteral("TGrup"), storedText(values.goods.name));
    scratch.setParameter(QStringLiteral("TPodgroup"), storedText(values.goods.section));
    scratch.setParameter(QStringLiteral("TArtikul"), storedText(values.goods.article));
    scratch.setParameter(QStringLiteral("TFirma"), storedText(values.goods.maker));
    scratch.setParameter(QStringLiteral("TStrana"), storedText(values.goods.country));
    scratch.setParameter(QStringLiteral("TKol"), values.quantity);
    scratch.setParameter(QStringLiteral("TPrice"), Values::money(values.price));
}

int PendingInvoice::updateLineOf(const PanelValues &values)
{
    RecordSet &scratch = m_sets.Query3;
    scratch.setStatement(updateLineStatement() + goodsKeyCondition());
    scratch.clearParameters();
    bindValues(values);
    scratch.setParameter(QStringLiteral("WName"), storedText(values.goods.category));
    scratch.setParameter(QStringLiteral("WGrup"), storedText(values.goods.name));
    scratch.setParameter(QStringLiteral("WPodgroup"), storedText(values.goods.section));
    scratch.setParameter(QStringLiteral("WArtikul"), storedText(values.goods.article));
    scratch.setParameter(QStringLiteral("WFirma"), storedText(values.goods.maker));
    scratch.setParameter(QStringLiteral("WStrana"), storedText(values.goods.country));
    return scratch.execute();
}

int PendingInvoice::updateLineById(int id, const PanelValues &values)
{
    RecordSet &scratch = m_sets.Query3;
    scratch.setStatement(updateLineStatement() + QStringLiteral("ID=:TID"));
    scratch.clearParameters();
    bindValues(values);
    scratch.setParameter(QStringLiteral("TID"), id);
    return scratch.execute();
}

void PendingInvoice::insertLine(int id, const PanelValues &values)
{
    RecordSet &scratch = m_sets.Query3;
    scratch.setStatement(QStringLiteral("Insert Into Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                        "VALUES (:TID, :TName, :TGrup, :TPodgroup, :TArtikul, :TFirma, :TStrana, :TKol, "
                                        ":TPrice)"));
    scratch.clearParameters();
    bindValues(values);
    scratch.setParameter(QStringLiteral("TID"), id);
    scratch.execute();
}

int PendingInvoice::nextHandEnteredId(const QVariant &largestId)
{
    const qint64 largest = largestId.isNull() ? 0 : largestId.toLongLong();
    return largest <= handEnteredFrom ? firstHandEnteredId : int(largest + 1);
}

int PendingInvoice::nextHandEnteredId()
{
    RecordSet &lookUp = m_sets.Query9;
    lookUp.close();
    lookUp.clearParameters();
    lookUp.setStatement(QStringLiteral("Select Max(ID) as ID From Temp"));
    lookUp.open();
    const QVariant largest = lookUp.value(QStringLiteral("ID"));
    lookUp.close();
    return nextHandEnteredId(largest);
}

bool PendingInvoice::removeCurrent()
{
    try {
        RecordSet &pending = m_sets.Query14;
        if (!hasLines() || !pending.hasCurrentRow())
            throw Failure(InvoiceMessages::nothingToRemove());
        const QVariant id = pending.value(QStringLiteral("ID"));
        RecordSet &scratch = m_sets.Query3;
        scratch.setStatement(QStringLiteral("Delete From Temp Where ID=:TID"));
        scratch.clearParameters();
        scratch.setParameter(QStringLiteral("TID"), id);
        scratch.execute();
        reopen();
        return true;
    } catch (const Failure &failure) {
        m_boxes.error(withCause(InvoiceMessages::nothingToRemove(), failure.message()));
        return false;
    } catch (const std::exception &) {
        m_boxes.error(InvoiceMessages::nothingToRemove());
        return false;
    }
}

bool PendingInvoice::quantityLeft(InvoiceMode mode, const QString &text, double maxValue)
{
    const bool empty = text.trimmed().isEmpty();
    if (mode == InvoiceMode::Shipment && !empty) {
        double typed = 0;
        if (TextForms::parseNumber(text, &typed) && typed > maxValue)
            m_boxes.inform(InvoiceMessages::quantityExceeded());
    }
    return empty;
}
