/*
 * Keeps the working table in step with what the user adds and removes, and reopens the pending
 * record set so that it shows the result. The way through add is update first, insert last: a line
 * of the same goods is rewritten, and failing that an ID is chosen from the stock list's current
 * record or from the hand-entered range. Checks and the question of the new price come before any
 * line is inserted. All the statements run on the database of the pending record set.
 */
#include "invoices/PendingInvoice.h"

#include "stock/StockRecord.h"
#include "storage/Failure.h"
#include "storage/RecordSet.h"
#include "storage/Statement.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QObject>

namespace {

const QString pendingStatement = QStringLiteral("Select * From Temp");

// A pending line's texts, quantity and price written anew; the condition that picks the line follows.
QString updateLineStatement()
{
    return QStringLiteral("Update Temp Set Name=:TName, Grup=:TGrup, Podgroup=:TPodgroup, Artikul=:TArtikul, "
                          "Firma=:TFirma, Strana=:TStrana, Kol=:TKol, Price=:TPrice Where ");
}

// Binds the texts, quantity and price of the panel as the values a line takes, after the check
// of every text written.
void bindValues(Statement &statement, const PanelValues &values)
{
    checkStoredTexts(values.goods);
    bindGoodsKey(statement, QStringLiteral("T"), values.goods);
    statement.bind(QStringLiteral("TKol"), values.quantity).bind(QStringLiteral("TPrice"), Values::money(values.price));
}

} // namespace

PendingInvoice::PendingInvoice(RecordSet &pending, const RecordSet &stockList) : m_pending(pending), m_stockList(stockList) {}

void PendingInvoice::clear()
{
    clear(m_pending);
}

void PendingInvoice::clear(RecordSet &pending)
{
    // The record set is closed before its rows are deleted from under it.
    pending.close();
    Statement(pending.database(), QStringLiteral("DELETE FROM Temp WHERE ID<>0")).run();
}

bool PendingInvoice::hasLines() const
{
    // The order matters: a closed record set is not asked whether it is empty.
    return m_pending.isOpen() && !m_pending.isEmpty();
}

void PendingInvoice::reopen()
{
    m_pending.close();
    if (m_pending.statement() != pendingStatement)
        m_pending.setStatement(pendingStatement);
    m_pending.open();
}

PendingInvoice::Added PendingInvoice::add(InvoiceMode mode, const PanelValues &values, NewPrice answer)
{
    // In shipment mode an empty text, one that is no number and one above the maximum are refused
    // before any statement runs. With a maximum of 5, "5" passes and "6" is refused.
    if (mode == InvoiceMode::Shipment) {
        double typed = 0;
        if (values.quantityText.trimmed().isEmpty() || !TextForms::parseNumber(values.quantityText, &typed)
            || typed > values.quantityMax)
            return Added::Refused;
    }
    // An empty editor holds no number to write.
    if (values.quantityText.trimmed().isEmpty())
        throw Failure(QObject::tr("Не указано количество товара."));
    if (values.priceText.trimmed().isEmpty())
        throw Failure(QObject::tr("Не указана цена товара."));

    Added result = Added::Updated;
    // The update comes first and doubles as the search: 0 rows changed means that no line has
    // these goods. A line that is found keeps its ID and takes the new price without a question.
    if (updateLineOf(values) == 0) {
        int id = 0;
        const std::optional<StockRecord> stock = StockRecord::current(m_stockList);
        // The current stock record lends its ID only when its goods equal those of the panel;
        // otherwise the goods count as entered by hand.
        if (stock && stock->goods == values.goods) {
            // Both prices go through Values::money, as the price does in bindValues, so they are
            // compared in the form in which one is written.
            if (Values::money(values.price) != Values::money(stock->price)) {
                // Nothing is stored for the second call: the caller passes the values again with
                // the answer, and every check runs anew. Accepted falls through to the writing
                // below.
                if (answer == NewPrice::NotAsked)
                    return Added::NewPriceToConfirm;
                if (answer == NewPrice::Declined) {
                    reopen();
                    return Added::Declined;
                }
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

int PendingInvoice::updateLineOf(const PanelValues &values)
{
    // The goods are bound twice under different prefixes: T for the values set, W for the
    // condition that finds the line.
    Statement update(m_pending.database(), updateLineStatement() + goodsKeyCondition());
    bindValues(update, values);
    bindGoodsKey(update, QStringLiteral("W"), values.goods);
    update.run();
    return update.rowsAffected();
}

int PendingInvoice::updateLineById(int id, const PanelValues &values)
{
    Statement update(m_pending.database(), updateLineStatement() + QStringLiteral("ID=:TID"));
    bindValues(update, values);
    update.bind(QStringLiteral("TID"), id).run();
    return update.rowsAffected();
}

void PendingInvoice::insertLine(int id, const PanelValues &values)
{
    Statement insert(m_pending.database(),
                     QStringLiteral("Insert Into Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                    "VALUES (:TID, :TName, :TGrup, :TPodgroup, :TArtikul, :TFirma, :TStrana, :TKol, "
                                    ":TPrice)"));
    bindValues(insert, values);
    insert.bind(QStringLiteral("TID"), id).run();
}

int PendingInvoice::nextHandEnteredId(const QVariant &largestId)
{
    // The maximum over an empty table is null and counts as 0. Null, 57 and 100000000 all give
    // 100000001; 100000001 gives 100000002.
    const qint64 largest = largestId.isNull() ? 0 : largestId.toLongLong();
    return largest <= handEnteredFrom ? firstHandEnteredId : int(largest + 1);
}

int PendingInvoice::nextHandEnteredId()
{
    Statement largest(m_pending.database(), QStringLiteral("Select Max(ID) as ID From Temp"));
    // The value is taken out before the statement is finished; without one, numbering starts as
    // for an empty table.
    const QVariant value = largest.run() ? largest.value(0) : QVariant();
    largest.finish();
    return nextHandEnteredId(value);
}

QString PendingInvoice::removeCurrent()
{
    try {
        if (!hasLines() || !m_pending.hasCurrentRow())
            throw Failure(InvoiceMessages::nothingToRemove());
        // The ID is read while the row is still current, since reopening moves the record set.
        const QVariant id = m_pending.value(QStringLiteral("ID"));
        Statement(m_pending.database(), QStringLiteral("Delete From Temp Where ID=:TID")).bind(QStringLiteral("TID"), id).run();
        reopen();
        return {};
    } catch (const Failure &failure) {
        return withCause(InvoiceMessages::nothingToRemove(), failure.message());
    } catch (const std::exception &) {
        return InvoiceMessages::nothingToRemove();
    }
}

PendingInvoice::QuantityLeft PendingInvoice::quantityLeft(InvoiceMode mode, const QString &text, double maxValue)
{
    QuantityLeft left;
    left.setToZero = text.trimmed().isEmpty();
    // With a maximum of 5, a shipment text of "7" sets exceeded, an empty one sets setToZero, and
    // one that is no number sets neither.
    if (mode == InvoiceMode::Shipment && !left.setToZero) {
        double typed = 0;
        left.exceeded = TextForms::parseNumber(text, &typed) && typed > maxValue;
    }
    return left;
}
