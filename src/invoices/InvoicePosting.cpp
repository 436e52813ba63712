#include "invoices/InvoicePosting.h"

#include "invoices/InvoiceLists.h"
#include "invoices/PendingInvoice.h"
#include "stock/StockLists.h"
#include "stock/StockRecord.h"
#include "storage/Clock.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QObject>
#include <QSqlQuery>
#include <QStringList>
#include <QVector>

#include <cmath>
#include <set>
#include <stdexcept>

namespace {

struct PendingLine {
    int id = 0;
    GoodsKey goods;
    double quantity = 0;
    double price = 0;
};

// A shipped line names a stock record that is not there.
class GoodsNotFound : public std::runtime_error {
public:
    GoodsNotFound() : std::runtime_error("goods not found") {}
};

// A sender or recipient the tables cannot hold, said below the posting message.
void checkName(const QString &name)
{
    Values::checkStoredText(name, QObject::tr("Текст «%1» не помещается в таблицу."));
}

// How a pending line's goods are named in a message: category, name and article number.
QString goodsName(const GoodsKey &goods)
{
    QStringList parts;
    for (const QString &part : {goods.category, goods.name, goods.article}) {
        if (!part.trimmed().isEmpty())
            parts << part.trimmed();
    }
    return parts.join(QLatin1Char(' '));
}

// A pending line's quantity or price as posted. The working table is a file any program can
// write: a value that is no finite number, or is below zero, ends the posting. Empty reads as 0.
double checkedNumber(const QVariant &value, const GoodsKey &goods, bool quantity)
{
    if (value.isNull())
        return 0.0;
    const int type = value.typeId();
    const bool stored = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    const double number = stored ? value.toDouble() : 0.0;
    if (!stored || !std::isfinite(number))
        throw Failure(
            quantity
                ? QObject::tr("В строке накладной «%1» количество «%2» не является числом.")
                      .arg(goodsName(goods), value.toString())
                : QObject::tr("В строке накладной «%1» цена «%2» не является числом.").arg(goodsName(goods), value.toString()));
    if (number < 0)
        throw Failure(quantity ? QObject::tr("В строке накладной «%1» отрицательное количество: %2.")
                                     .arg(goodsName(goods), TextForms::number(number))
                               : QObject::tr("В строке накладной «%1» отрицательная цена: %2.")
                                     .arg(goodsName(goods), TextForms::number(number)));
    return number;
}

// The lines the pending record set shows, read afresh (in the folder mode under the write lock) with
// its filter and in its order: the lines posted are the lines the user sees in the pending grid.
QVector<PendingLine> readPendingLines(const RecordSet &pending)
{
    QSqlQuery query = pending.rowsQuery({QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Grup"),
                                         QStringLiteral("Podgroup"), QStringLiteral("Artikul"), QStringLiteral("Firma"),
                                         QStringLiteral("Strana"), QStringLiteral("Kol"), QStringLiteral("Price")});
    QVector<PendingLine> lines;
    Database::exec(query);
    while (query.next()) {
        PendingLine line;
        line.id = query.value(0).toInt();
        line.goods = {storedText(query.value(1)), storedText(query.value(2)), storedText(query.value(3)),
                      storedText(query.value(4)), storedText(query.value(5)), storedText(query.value(6))};
        line.quantity = checkedNumber(query.value(7), line.goods, true);
        line.price = checkedNumber(query.value(8), line.goods, false);
        lines.append(line);
    }
    // A read that breaks off is no shorter invoice.
    Database::checkRowsRead(query);
    query.finish();
    return lines;
}

// The message of the first check of sender and recipient that fails; empty when both pass.
QString refusalOfNames(const QString &sender, const QString &recipient)
{
    if (recipient.isEmpty())
        return InvoiceMessages::fillRecipient();
    if (sender.isEmpty())
        return InvoiceMessages::fillSender();
    if (sender == recipient)
        return InvoiceMessages::senderEqualsRecipient();
    return QString();
}

// A receipt: each line adds its quantity to the stock record it was taken from, or to the first
// of the same goods for goods entered by hand, and gives it the line's texts, price and the date;
// goods not in stock become a new stock record.
void postReceiptLines(Database &database, const QVector<PendingLine> &lines, Statement &invoiceLine, const QString &postedOn)
{
    Statement byId(database, QStringLiteral("Select ID, Kol From ZarvoBase Where ID=:TID"));
    // A server keeps no order of rows of its own: the first of the same goods is the first by key.
    Statement byGoods(database, QStringLiteral("Select ID, Kol From ZarvoBase Where ") + goodsKeyCondition()
                                    + (database.isServer() ? QStringLiteral(" Order By ID") : QString()));
    Statement update(database, QStringLiteral("Update ZarvoBase Set Name=:TName, Grup=:TGrup, "
                                              "Podgroup=:TPodgroup, Artikul=:TArtikul, Firma=:TFirma, "
                                              "Strana=:TStrana, Kol=:TKol, Price=:TPrice, Data=:TData "
                                              "Where ID=:TID"));
    Statement insert(database, QStringLiteral("Insert Into ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, "
                                              "Strana, Kol, Price, Data) VALUES (:TName, :TGrup, "
                                              ":TPodgroup, :TArtikul, :TFirma, :TStrana, :TKol, :TPrice, "
                                              ":TData)"));
    for (const PendingLine &line : lines) {
        // The stock record the line was taken from, or the first of the same goods for goods
        // entered by hand; its quantity is read here, under the write lock (on a server, under
        // the lock of the record).
        Statement &lookUp = line.id >= PendingInvoice::handEnteredFrom ? byGoods : byId;
        if (&lookUp == &byGoods)
            bindGoodsKey(byGoods, QStringLiteral("W"), line.goods);
        else
            byId.bind(QStringLiteral("TID"), line.id);
        const bool found = lookUp.run();
        const QVariant stockId = found ? lookUp.value(0) : QVariant();
        const double stockQuantity = found ? Values::number(lookUp.value(1)) : 0.0;
        lookUp.finish();

        Statement &write = found ? update : insert;
        bindGoodsKey(write, QStringLiteral("T"), line.goods);
        write.bind(QStringLiteral("TKol"), line.quantity + stockQuantity)
            .bind(QStringLiteral("TPrice"), line.price)
            .bind(QStringLiteral("TData"), postedOn);
        if (found)
            write.bind(QStringLiteral("TID"), stockId);
        write.run();

        bindGoodsKey(invoiceLine, QStringLiteral("T"), line.goods);
        invoiceLine.bind(QStringLiteral("TKol"), line.quantity).bind(QStringLiteral("TPrice"), line.price).run();
    }
}

// A shipment: each line takes its quantity from the stock record it was taken from, which must
// still be there and hold enough; the invoice line carries that record's texts.
void postShipmentLines(Database &database, const QVector<PendingLine> &lines, Statement &invoiceLine)
{
    Statement byId(database, QStringLiteral("Select Name, Grup, Podgroup, Artikul, Firma, Strana, Kol "
                                            "From ZarvoBase Where ID=:TID"));
    Statement update(database, QStringLiteral("Update ZarvoBase Set Kol=:TKol Where ID=:TID"));
    for (const PendingLine &line : lines) {
        byId.bind(QStringLiteral("TID"), line.id);
        if (!byId.run())
            throw GoodsNotFound();
        const GoodsKey goods{storedText(byId.value(0)), storedText(byId.value(1)), storedText(byId.value(2)),
                             storedText(byId.value(3)), storedText(byId.value(4)), storedText(byId.value(5))};
        // Read under the write lock: no other workstation can ship the same goods meanwhile.
        const double left = Values::number(byId.value(6)) - line.quantity;
        byId.finish();
        if (left < 0)
            throw Failure(InvoiceMessages::postingFailed());
        update.bind(QStringLiteral("TKol"), left).bind(QStringLiteral("TID"), line.id).run();

        bindGoodsKey(invoiceLine, QStringLiteral("T"), goods);
        invoiceLine.bind(QStringLiteral("TKol"), line.quantity).bind(QStringLiteral("TPrice"), line.price).run();
    }
}

// On a server: locks the stock records the lines will change, in the order of their IDs, before
// anything is written: two workstations posting the same goods take their locks in one order, so
// one waits for the other and neither holds what the other waits for. A shipment changes the
// records of its lines; a receipt the record of each line, or for goods entered by hand the first
// of the same goods. A record changed by another workstation since this transaction began fails the
// lock as a Conflict, and the transaction is tried again on the stock as that one left it.
void lockStockRecords(Database &database, const QVector<PendingLine> &lines, InvoiceMode mode)
{
    std::set<int> ids;
    Statement byGoods(database,
                      QStringLiteral("Select ID From ZarvoBase Where ") + goodsKeyCondition() + QStringLiteral(" Order By ID"));
    for (const PendingLine &line : lines) {
        if (line.id < PendingInvoice::handEnteredFrom) {
            ids.insert(line.id);
        } else if (mode == InvoiceMode::Receipt) {
            bindGoodsKey(byGoods, QStringLiteral("W"), line.goods);
            if (byGoods.run())
                ids.insert(byGoods.value(0).toInt());
            byGoods.finish();
        }
    }
    Statement lock(database, QStringLiteral("Select ID From ZarvoBase Where ID=:TID") + database.dialect().forUpdate());
    for (const int id : ids) {
        lock.bind(QStringLiteral("TID"), id).run();
        lock.finish();
    }
}

// Stores the invoice header, changes the stock and stores the invoice lines; returns the number of
// the new invoice. Runs inside the writing transaction.
int storeInvoice(Database &database, const QVector<PendingLine> &lines, const QString &sender, const QString &recipient,
                 InvoiceMode mode, const QString &postedAt, const QString &postedOn)
{
    // The total of the lines posted: what the pending grid's footer sums over the same lines.
    double total = 0;
    for (const PendingLine &line : lines)
        total += line.quantity * line.price;
    total = Values::money(total);

    Statement header(
        database, database.dialect().insertReturningKey(QStringLiteral("Insert Into Invoice1 (Sender, Recipien, Summa, Chislo) "
                                                                       "VALUES (:TSender, :TRecipien, :TSumma, :TChislo)"),
                                                        QStringLiteral("Code")));
    header.bind(QStringLiteral("TSender"), sender)
        .bind(QStringLiteral("TRecipien"), recipient)
        .bind(QStringLiteral("TSumma"), total)
        .bind(QStringLiteral("TChislo"), postedAt)
        .run();
    // The header is known by the key its insert was given, never searched for again.
    bool keyOk = false;
    const int code = header.insertedKey().toInt(&keyOk);
    if (!keyOk || code <= 0)
        throw Failure(QObject::tr("Таблица заголовков накладных не вернула номер новой накладной."));

    Statement invoiceLine(database, QStringLiteral("Insert Into Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, Strana, "
                                                   "Kol, Price) VALUES (:TSootv, :TName, :TGrup, :TPodgroup, :TArtikul, "
                                                   ":TFirma, :TStrana, :TKol, :TPrice)"));
    invoiceLine.bind(QStringLiteral("TSootv"), code);
    if (mode == InvoiceMode::Receipt)
        postReceiptLines(database, lines, invoiceLine, postedOn);
    else
        postShipmentLines(database, lines, invoiceLine);
    return code;
}

} // namespace

InvoicePosting::InvoicePosting(Database &database, InvoiceLists &invoices, StockLists &stock, const Clock &clock,
                               QString postingIdFile)
    : m_database(database), m_invoices(invoices), m_stock(stock), m_clock(clock),
      m_interrupted(database, invoices.pending, std::move(postingIdFile))
{
}

InvoicePosting::Verdict InvoicePosting::post(const QString &sender, const QString &recipient, InvoiceMode mode)
{
    if (const QString refusal = refusalOfNames(sender, recipient); !refusal.isEmpty())
        return {Outcome::Refused, refusal};
    // No line was added since the mode began, or the filter of the pending grid shows none.
    const RecordSet &pending = m_invoices.pending;
    if (!pending.isOpen() || pending.isEmpty())
        return {Outcome::Empty, QString()};

    const QDateTime moment = m_clock.now();
    const QString postedAt = Values::dateTimeToStored(moment);
    const QString postedOn = Values::dateToStored(moment.date());
    try {
        checkName(sender);
        checkName(recipient);
        if (m_database.isServer())
            return postToServer(sender, recipient, mode, postedAt, postedOn);

        // The write lock is taken here, before anything is read: a second workstation posting at
        // the same moment waits until this transaction ends, and then reads the stock as it left it.
        WriteTransaction transaction(m_database);
        const QVector<PendingLine> lines = readPendingLines(pending);
        if (lines.isEmpty())
            return {Outcome::Empty, QString()};
        const int code = storeInvoice(m_database, lines, sender, recipient, mode, postedAt, postedOn);
        transaction.commit();
        m_lastCode = code;
    } catch (const GoodsNotFound &) {
        return {Outcome::Failed, InvoiceMessages::goodsNotInStock()};
    } catch (const Failure &failure) {
        // A connection to the server that broke is said in its own words, naming the server.
        if (failure.kind() == Failure::Kind::ConnectionLost)
            return {Outcome::Failed, failure.message()};
        // A cause the message does not name (a table file busy or read-only) is said below it.
        return {Outcome::Failed, withCause(InvoiceMessages::postingFailed(), failure.message())};
    } catch (const std::exception &) {
        return {Outcome::Failed, InvoiceMessages::postingFailed()};
    }
    return {Outcome::Posted, QString()};
}

InvoicePosting::Verdict InvoicePosting::postToServer(const QString &sender, const QString &recipient, InvoiceMode mode,
                                                     const QString &postedAt, const QString &postedOn)
{
    // A posting whose end was not seen is settled first: the server may hold it already. A server
    // that cannot be asked fails the posting, and the id stays for the next one.
    if (m_interrupted.settle() == InterruptedPosting::Settled::Posted)
        return {Outcome::AlreadyPosted, InvoiceMessages::alreadyPosted()};
    // The working table is this workstation's own: its lines are read before the transaction, so
    // that a transaction tried again reads nothing anew.
    const QVector<PendingLine> lines = readPendingLines(m_invoices.pending);
    if (lines.isEmpty())
        return {Outcome::Empty, QString()};

    const QString postingId = m_interrupted.begin();
    int code = 0;
    try {
        m_database.write([&] {
            lockStockRecords(m_database, lines, mode);
            code = storeInvoice(m_database, lines, sender, recipient, mode, postedAt, postedOn);
            Statement(m_database, QStringLiteral("Insert Into ZarvoPostings (Id, Posted) VALUES (:TId, :TPosted)"))
                .bind(QStringLiteral("TId"), postingId)
                .bind(QStringLiteral("TPosted"), postedAt)
                .run();
            m_database.stockTableChanged();
        });
    } catch (const Failure &failure) {
        // The server rolled back what it answered with an error. A connection that broke may have
        // taken the answer of a commit with it: that id stays, to be asked about.
        if (failure.kind() != Failure::Kind::ConnectionLost)
            m_interrupted.abandon();
        throw;
    } catch (...) {
        m_interrupted.abandon();
        throw;
    }
    m_lastCode = code;
    // The posted lines can never be posted again: they leave the working table, and then the id.
    try {
        m_interrupted.finish();
    } catch (const Failure &failure) {
        return {Outcome::Posted, withCause(InvoiceMessages::postedLinesKept(), failure.message())};
    }
    return {Outcome::Posted, QString()};
}

void InvoicePosting::discardInterrupted()
{
    if (m_database.isServer())
        m_interrupted.abandon();
}

void InvoicePosting::refreshAfterPosting()
{
    m_stock.list.refresh();
    m_invoices.journal.refresh();
    m_invoices.lines.refresh();
    m_invoices.journal.last();
    m_invoices.senders.refresh();
    m_invoices.recipients.refresh();
    m_stock.refreshReferenceLists();
}
