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

#include <algorithm>
#include <cmath>
#include <optional>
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

// The statements of one try of a posting, prepared once and run for every line.
class InvoiceWriter {
public:
    InvoiceWriter(Database &database, InvoiceMode mode)
        : m_mode(mode),
          m_header(database,
                   database.dialect().insertReturningKey(QStringLiteral("Insert Into Invoice1 (Sender, Recipien, Summa, Chislo) "
                                                                        "VALUES (:TSender, :TRecipien, :TSumma, :TChislo)"),
                                                         QStringLiteral("Code"))),
          m_invoiceLine(database, QStringLiteral("Insert Into Invoice2 (Sootv, Name, Grup, Podgroup, Artikul, Firma, "
                                                 "Strana, Kol, Price) VALUES (:TSootv, :TName, :TGrup, :TPodgroup, "
                                                 ":TArtikul, :TFirma, :TStrana, :TKol, :TPrice)")),
          m_byId(database, mode == InvoiceMode::Receipt
                               ? QStringLiteral("Select ID, Kol From ZarvoBase Where ID=:TID")
                               : QStringLiteral("Select Name, Grup, Podgroup, Artikul, Firma, Strana, Kol "
                                                "From ZarvoBase Where ID=:TID")),
          m_update(database, mode == InvoiceMode::Receipt
                                 ? QStringLiteral("Update ZarvoBase Set Name=:TName, Grup=:TGrup, "
                                                  "Podgroup=:TPodgroup, Artikul=:TArtikul, Firma=:TFirma, "
                                                  "Strana=:TStrana, Kol=:TKol, Price=:TPrice, Data=:TData "
                                                  "Where ID=:TID")
                                 : QStringLiteral("Update ZarvoBase Set Kol=:TKol Where ID=:TID"))
    {
        if (mode == InvoiceMode::Receipt) {
            // A server keeps no order of rows of its own: the first of the same goods is the first by key.
            m_byGoods.emplace(database, QStringLiteral("Select ID, Kol From ZarvoBase Where ") + goodsKeyCondition()
                                            + (database.isServer() ? QStringLiteral(" Order By ID") : QString()));
            m_insert.emplace(database, QStringLiteral("Insert Into ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, "
                                                      "Strana, Kol, Price, Data) VALUES (:TName, :TGrup, "
                                                      ":TPodgroup, :TArtikul, :TFirma, :TStrana, :TKol, :TPrice, "
                                                      ":TData)"));
        }
        if (database.isServer()) {
            m_lock.emplace(database, QStringLiteral("Select ID From ZarvoBase Where ID=:TID") + database.dialect().forUpdate());
            if (mode == InvoiceMode::Receipt)
                m_newGoodsLock.emplace(database,
                                       QStringLiteral("Select Changed From ZarvoStockChanged") + database.dialect().forUpdate());
            m_posted.emplace(database, QStringLiteral("Insert Into ZarvoPostings (Id, Posted) VALUES (:TId, :TPosted)"));
        }
    }

    // On a server: locks the stock records the lines will change, in the order of their IDs,
    // before anything is written: two workstations posting the same goods take their locks in one
    // order, so one waits for the other and neither holds what the other waits for; the one that
    // waited reads the records as the other left them. A shipment changes the records of its
    // lines; a receipt the record of each line, or for goods entered by hand the first of the same
    // goods. A receipt that may add goods not in stock (goods entered by hand, or a record gone
    // since its line was taken) holds the lock of new goods, the one row of the day of the last
    // change, so that two such receipts cannot both find none and both add them: the second looks
    // only after the first has committed. Receipts of goods in stock do without it and run side by
    // side. It is taken first where it is known to be needed; where a record turns out to be gone
    // it is taken after the records, and a deadlock that may meet is tried again.
    void lockStockRecords(const QVector<PendingLine> &lines)
    {
        bool newGoodsLocked = false;
        const auto lockNewGoods = [&] {
            if (!m_newGoodsLock || newGoodsLocked)
                return;
            m_newGoodsLock->run();
            m_newGoodsLock->finish();
            newGoodsLocked = true;
        };
        if (std::any_of(lines.cbegin(), lines.cend(),
                        [](const PendingLine &line) { return line.id >= PendingInvoice::handEnteredFrom; }))
            lockNewGoods();
        std::set<int> ids;
        for (const PendingLine &line : lines) {
            if (line.id < PendingInvoice::handEnteredFrom) {
                ids.insert(line.id);
            } else if (m_mode == InvoiceMode::Receipt) {
                bindGoodsKey(*m_byGoods, QStringLiteral("W"), line.goods);
                if (m_byGoods->run())
                    ids.insert(m_byGoods->value(0).toInt());
                m_byGoods->finish();
            }
        }
        bool recordGone = false;
        for (const int id : ids) {
            recordGone = !m_lock->bind(QStringLiteral("TID"), id).run() || recordGone;
            m_lock->finish();
        }
        if (recordGone && m_mode == InvoiceMode::Receipt)
            lockNewGoods();
    }

    // Stores the invoice header, changes the stock and stores the invoice lines; returns the
    // number of the new invoice.
    int store(const QVector<PendingLine> &lines, const QString &sender, const QString &recipient, const QString &postedAt,
              const QString &postedOn)
    {
        // The total of the lines posted: what the pending grid's footer sums over the same lines.
        double total = 0;
        for (const PendingLine &line : lines)
            total += line.quantity * line.price;
        total = Values::money(total);

        m_header.bind(QStringLiteral("TSender"), sender)
            .bind(QStringLiteral("TRecipien"), recipient)
            .bind(QStringLiteral("TSumma"), total)
            .bind(QStringLiteral("TChislo"), postedAt)
            .run();
        // The header is known by the key its insert was given, never searched for again.
        bool keyOk = false;
        const int code = m_header.insertedKey().toInt(&keyOk);
        m_header.finish();
        if (!keyOk || code <= 0)
            throw Failure(QObject::tr("Таблица заголовков накладных не вернула номер новой накладной."));

        m_invoiceLine.bind(QStringLiteral("TSootv"), code);
        if (m_mode == InvoiceMode::Receipt)
            postReceiptLines(lines, postedOn);
        else
            postShipmentLines(lines);
        return code;
    }

    // On a server: the posting's id, stored with the invoice.
    void storePostingId(const QString &id, const QString &postedAt)
    {
        m_posted->bind(QStringLiteral("TId"), id).bind(QStringLiteral("TPosted"), postedAt).run();
    }

private:
    // A receipt: each line adds its quantity to the stock record it was taken from, or to the first
    // of the same goods for goods entered by hand, and gives it the line's texts, price and the date;
    // goods not in stock become a new stock record.
    void postReceiptLines(const QVector<PendingLine> &lines, const QString &postedOn)
    {
        for (const PendingLine &line : lines) {
            // The stock record the line was taken from, or the first of the same goods for goods
            // entered by hand; its quantity is read here, under the write lock (on a server, under
            // the lock of the record).
            Statement &lookUp = line.id >= PendingInvoice::handEnteredFrom ? *m_byGoods : m_byId;
            if (&lookUp == &*m_byGoods)
                bindGoodsKey(lookUp, QStringLiteral("W"), line.goods);
            else
                lookUp.bind(QStringLiteral("TID"), line.id);
            const bool found = lookUp.run();
            const QVariant stockId = found ? lookUp.value(0) : QVariant();
            const double stockQuantity = found ? Values::number(lookUp.value(1)) : 0.0;
            lookUp.finish();

            Statement &write = found ? m_update : *m_insert;
            bindGoodsKey(write, QStringLiteral("T"), line.goods);
            write.bind(QStringLiteral("TKol"), line.quantity + stockQuantity)
                .bind(QStringLiteral("TPrice"), line.price)
                .bind(QStringLiteral("TData"), postedOn);
            if (found)
                write.bind(QStringLiteral("TID"), stockId);
            write.run();

            bindGoodsKey(m_invoiceLine, QStringLiteral("T"), line.goods);
            m_invoiceLine.bind(QStringLiteral("TKol"), line.quantity).bind(QStringLiteral("TPrice"), line.price).run();
        }
    }

    // A shipment: each line takes its quantity from the stock record it was taken from, which must
    // still be there and hold enough; the invoice line carries that record's texts.
    void postShipmentLines(const QVector<PendingLine> &lines)
    {
        for (const PendingLine &line : lines) {
            m_byId.bind(QStringLiteral("TID"), line.id);
            if (!m_byId.run())
                throw GoodsNotFound();
            const GoodsKey goods{storedText(m_byId.value(0)), storedText(m_byId.value(1)), storedText(m_byId.value(2)),
                                 storedText(m_byId.value(3)), storedText(m_byId.value(4)), storedText(m_byId.value(5))};
            // Read under the write lock (on a server, under the lock of the record): no other
            // workstation can ship the same goods meanwhile.
            const double left = Values::number(m_byId.value(6)) - line.quantity;
            m_byId.finish();
            if (left < 0)
                throw Failure(InvoiceMessages::postingFailed());
            m_update.bind(QStringLiteral("TKol"), left).bind(QStringLiteral("TID"), line.id).run();

            bindGoodsKey(m_invoiceLine, QStringLiteral("T"), goods);
            m_invoiceLine.bind(QStringLiteral("TKol"), line.quantity).bind(QStringLiteral("TPrice"), line.price).run();
        }
    }

    InvoiceMode m_mode;
    Statement m_header;
    Statement m_invoiceLine;
    Statement m_byId;
    Statement m_update;
    std::optional<Statement> m_byGoods;      // a receipt's
    std::optional<Statement> m_insert;       // a receipt's
    std::optional<Statement> m_lock;         // a server's
    std::optional<Statement> m_newGoodsLock; // a server's, for a receipt
    std::optional<Statement> m_posted;       // a server's
};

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
        const int code = InvoiceWriter(m_database, mode).store(lines, sender, recipient, postedAt, postedOn);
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
            InvoiceWriter writer(m_database, mode);
            writer.lockStockRecords(lines);
            code = writer.store(lines, sender, recipient, postedAt, postedOn);
            writer.storePostingId(postingId, postedAt);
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
    // The lines follow the journal's current invoice: the last one, the invoice just posted.
    m_invoices.journal.refresh();
    m_invoices.journal.last();
    m_invoices.senders.refresh();
    m_invoices.recipients.refresh();
    m_stock.refreshReferenceLists();
}
