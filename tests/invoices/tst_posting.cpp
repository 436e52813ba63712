// Posting a receipt or a shipment, on the folder's table files and on a server: the same table of
// cases on both engines.
#include "InvoiceFixture.h"

#include <QtTest>

#include <memory>

// The data tables pass these types through QVariant, by addColumn, the << of a row and QFETCH. Qt
// needs the declaration for that, and it has to stand before the first template that uses the
// type.
Q_DECLARE_METATYPE(InvoiceMode)
Q_DECLARE_METATYPE(InvoicePosting::Outcome)

using Outcome = InvoicePosting::Outcome;

namespace {

// The data functions with columns of their own loop over this array, so a case written once
// becomes two rows, one for each engine.
const Engine engines[] = {Engine::Folder, Engine::Server};

// A row of a table of cases on one engine; the column "engine" comes first.
QTestData &engineRow(Engine engine, const char *name)
{
    // The engine is streamed here, so a caller goes on with the value of the second column. A data
    // function must therefore add "engine" before its other columns, or the values land in the
    // wrong ones. The row "both empty" on the server is named "server: both empty".
    return QTest::addRow("%s: %s", engine == Engine::Server ? "server" : "folder", name) << engine;
}

} // namespace

// Each test runs once for each row of its data function, with a new fixture on the engine that row
// names. The usual path is to put goods in stock, add lines to the pending invoice, sometimes
// change the tables behind its back, and post. The test then compares the verdict, the stock, the
// header with its lines, and the working table. The expected values hold for both engines, except
// for the working table after a posting and the wording of a table's refusal.
class PostingTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    // Declared after the server, so it is destroyed before it: the fixture is given a plain
    // pointer to the server and must not outlive it. It is set only between init() and cleanup(),
    // so the helpers below cannot be called from a data function.
    std::unique_ptr<InvoiceFixture> f;

    // Both helpers convert through QVariant, where a value that is no number becomes 0 and a
    // missing one an empty text. A comparison with 0 or an empty text therefore does not prove
    // that a row was there.
    QString text(const QString &sql, const QVariantList &values = {}) const { return f->tables.scalar(sql, values).toString(); }
    double number(const QString &sql, const QVariantList &values = {}) const { return f->tables.scalar(sql, values).toDouble(); }
    // Nothing of a posting is stored, and the pending invoice is as it was.
    void verifyNothingStored(const QStringList &pendingBefore, int pendingRows)
    {
        // A comparison that fails in this helper returns from the helper alone. The test is marked
        // as failed, but its next statements still run.
        QCOMPARE(f->headers(), 0);
        QCOMPARE(f->invoiceLines(), 0);
        // The table itself is compared first, hidden lines included, and then the open set the
        // grid reads. Take pendingBefore right before the posting, after the last deliberate
        // change to the working table.
        QCOMPARE(f->workingTable(), pendingBefore);
        QVERIFY(f->sets.invoices.pending.isOpen());
        QCOMPARE(f->sets.invoices.pending.rowCount(), pendingRows);
        // A posting that never reached the tables leaves no posting id behind.
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }
    // The lines posted leave the working table on a server; the table files' mode keeps them.
    QStringList workingTableAfterPosting(const QStringList &before) const { return f->isServer() ? QStringList() : before; }

    // The invoice line table refuses new lines (all, or those matching a condition on NEW), as a
    // table can refuse a write.
    void refuseInvoiceLines(const QString &when = QString())
    {
        // The text "refused" comes back in the message that refusedCause() builds, so the two must
        // change together. With no condition given, every new line is refused.
        f->tables.refuse(QStringLiteral("INSERT"), QStringLiteral("Invoice2"), QStringLiteral("refused"), when);
    }
    // Needed before a second posting on the same fixture can store its lines.
    void allowInvoiceLines() { f->tables.allow(QStringLiteral("Invoice2")); }
    // The cause said below the posting message when the invoice line table refused: the table
    // file, or the server, named.
    QString refusedCause() const
    {
        // The path and the server's name belong to the running fixture. Data functions run before
        // init() and cannot know them, so they put the mark "<refused>" in the expected message
        // and the test replaces it.
        if (!f->isServer())
            return QStringLiteral("Ошибка при работе с таблицей «%1»: refused")
                .arg(f->folder.dataFile(QStringLiteral("Invoice2.DB")));
        return QStringLiteral("Ошибка сервера базы данных «%1»: ERROR:  refused").arg(f->database.serverName());
    }

private slots:
    // One server serves the whole run. What keeps the rows apart is the fixture, which is made
    // anew for each of them.
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    void init()
    {
        // Qt calls init() for each data row with that row already current, so the engine can be
        // fetched here. Every test therefore needs a data function with an "engine" column, even
        // if it has no other cases.
        QFETCH(Engine, engine);
        f = std::make_unique<InvoiceFixture>(engine, server.get());
    }
    // Qt calls this also after a test that returned early at a failed comparison, so the next row
    // does not start on the remains of the last one.
    void cleanup() { f.reset(); }

    // Rows with the engine alone are enough here, and init() could not fetch its column without
    // them.
    void receiptAndShipmentFromEndToEnd_data() { EngineTables::addEngineRows(); }
    void receiptAndShipmentFromEndToEnd()
    {
        const int tea =
            f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2.5, QStringLiteral("2003-12-01"));
        // At a new price, which the user is asked about and accepts.
        const PanelValues received = f->fromStock(tea, InvoiceMode::Receipt, 5, 3);
        // The stock price is 2.5 and the line says 3, so the first call only asks and adds
        // nothing. The second call repeats the same values with the answer. Had both calls added
        // the line, the total below would not be 36.375.
        QCOMPARE(f->pending.add(InvoiceMode::Receipt, received), PendingInvoice::Added::NewPriceToConfirm);
        f->pending.add(InvoiceMode::Receipt, received, PendingInvoice::NewPrice::Accepted);
        f->pending.add(
            InvoiceMode::Receipt,
            InvoiceFixture::typed(goods(QStringLiteral("Кофе"), QStringLiteral("Молотый"), QStringLiteral("К-1")), 3, 7.125));
        // The sum and the working table are read before the posting, because on a server the
        // posted lines are gone afterwards.
        const double footer = f->sets.invoices.pending.sum(QStringLiteral("Summa"));
        const QStringList pendingBefore = f->workingTable();
        QCOMPARE(f->posting.post(QStringLiteral("ООО «Поставщик»"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        // post() does not reopen the sets the windows show. The checks of the journal, the name
        // lists and the categories below depend on this call.
        f->posting.refreshAfterPosting();

        // The stock record takes the quantity, the new price for its whole quantity, and the date.
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 15.0);
        // The received price replaces the old one for all 15 pieces; it is not averaged. An
        // average of 10 at 2.5 and 5 at 3 would give about 2.67.
        QCOMPARE(f->stock(tea, QStringLiteral("Price")).toDouble(), 3.0);
        QCOMPARE(f->stock(tea, QStringLiteral("Data")).toString(), QStringLiteral("2004-01-26"));
        // The coffee was typed in and had no stock record, so the receipt has to create one. Its
        // ID is not known beforehand and is looked up by the group.
        const int coffee = f->tables.scalar(QStringLiteral("SELECT ID FROM ZarvoBase WHERE Grup='Молотый'")).toInt();
        // A new record gets a higher ID than those before it. A failed lookup reads as 0 and is
        // caught here too.
        QVERIFY(coffee > tea);
        QCOMPARE(f->stock(coffee, QStringLiteral("Artikul")).toString(), QStringLiteral("К-1"));
        QCOMPARE(f->stock(coffee, QStringLiteral("Kol")).toDouble(), 3.0);

        // The code of the header just stored. The invoice lines carry it in Sootv, which is how
        // the queries below find this invoice's lines.
        const int code = f->posting.lastCode();
        QCOMPARE(f->rows(QStringLiteral("SELECT Chislo, Sender, Recipien FROM Invoice1 WHERE Code=?"), {code}),
                 QStringList{QStringLiteral("2004-01-26 14:30:05|ООО «Поставщик»|Склад")});
        // The header holds the footer's sum after rounding as money. Here 5 * 3 + 3 * 7.125 =
        // 36.375, and the next comparison shows that the rounding keeps the third decimal.
        QCOMPARE(number(QStringLiteral("SELECT Summa FROM Invoice1 WHERE Code=?"), {code}), Values::money(footer));
        QCOMPARE(Values::money(footer), 5 * 3 + 3 * 7.125);
        // Ordered by ID, the lines show that they were stored in the order in which they were
        // added to the pending invoice.
        QCOMPARE(f->rows(QStringLiteral("SELECT Grup, Kol, Price FROM Invoice2 WHERE Sootv=? ORDER BY ID"), {code}),
                 (QStringList{QStringLiteral("Зелёный|5|3"), QStringLiteral("Молотый|3|7.125")}));
        // The table files' mode leaves the working table as it was, for the next mode to empty;
        // on a server the posted lines leave it.
        QCOMPARE(f->workingTable(), workingTableAfterPosting(pendingBefore));

        // The journal stands on the new invoice; the names used are in the lists.
        QCOMPARE(f->sets.invoices.journal.value(QStringLiteral("Code")).toInt(), code);
        // The set of lines follows the journal's current row, so two lines here confirm that the
        // journal stands on the right invoice.
        QCOMPARE(f->sets.invoices.lines.rowCount(), 2);
        QCOMPARE(f->sets.invoices.senders.value(QStringLiteral("Sender")).toString(), QStringLiteral("ООО «Поставщик»"));
        QCOMPARE(f->sets.invoices.recipients.value(QStringLiteral("Recipien")).toString(), QStringLiteral("Склад"));
        QCOMPARE(f->sets.stock.categories.rowCount(), 2);

        // Shipping part of the tea: only its quantity changes.
        f->pending.clear();
        // The pending invoice was cleared first because the table files' mode still holds the
        // receipt's lines, which would be shipped as well. The tea now costs 3 in stock, so
        // shipping at 3.5 brings the question about the price again.
        const PanelValues shipment = f->fromStock(tea, InvoiceMode::Shipment, 4, 3.5);
        QCOMPARE(f->pending.add(InvoiceMode::Shipment, shipment), PendingInvoice::Added::NewPriceToConfirm);
        f->pending.add(InvoiceMode::Shipment, shipment, PendingInvoice::NewPrice::Accepted);
        // A day later, a shipment that wrongly wrote the date would leave 2004-01-27 in the stock
        // record. Without this step the check of the date below could not tell.
        f->clock.moment = f->clock.moment.addDays(1);
        QCOMPARE(f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment).outcome,
                 Outcome::Posted);
        // 15 in stock less the 4 shipped. The price stays at 3 although the line was shipped at
        // 3.5: an accepted price changes the stock record on a receipt, not on a shipment.
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 11.0);
        QCOMPARE(f->stock(tea, QStringLiteral("Price")).toDouble(), 3.0);
        QCOMPARE(f->stock(tea, QStringLiteral("Data")).toString(), QStringLiteral("2004-01-26"));
        const int shipped = f->posting.lastCode();
        QCOMPARE(f->rows(QStringLiteral("SELECT Name, Grup, Kol, Price FROM Invoice2 WHERE Sootv=?"), {shipped}),
                 QStringList{QStringLiteral("Чай|Зелёный|4|3.5")});
        // The total uses the line's price and not the one in stock: 4 * 3.5 = 14.
        QCOMPARE(number(QStringLiteral("SELECT Summa FROM Invoice1 WHERE Code=?"), {shipped}), 14.0);
        // The posting id file must be gone after a posting that succeeded, just as after one that
        // never reached the tables.
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }

    void senderAndRecipientAreCheckedInOrder_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("message");
        // One character more than the longest text that textsPassThroughUnchanged() stores, which
        // has 255.
        const QString tooLong = QString(256, QChar(0x0416));
        for (const Engine engine : engines) {
            // With both names empty the message is the recipient's, so the recipient is checked
            // before the sender.
            engineRow(engine, "both empty") << ""
                                            << "" << Outcome::Refused << InvoiceMessages::fillRecipient();
            engineRow(engine, "recipient empty") << "Склад"
                                                 << "" << Outcome::Refused << InvoiceMessages::fillRecipient();
            engineRow(engine, "sender empty") << ""
                                              << "Склад" << Outcome::Refused << InvoiceMessages::fillSender();
            // Names are compared exactly. The two rows after this one show that another case or a
            // blank at the end makes them different names, and the invoice is posted.
            engineRow(engine, "equal") << "Склад"
                                       << "Склад" << Outcome::Refused << InvoiceMessages::senderEqualsRecipient();
            engineRow(engine, "equal but for case") << "Склад"
                                                    << "склад" << Outcome::Posted << QString();
            engineRow(engine, "equal but for a blank") << "Склад"
                                                       << "Склад " << Outcome::Posted << QString();
            // A name the tables cannot hold is said below the posting message, its beginning quoted.
            engineRow(engine, "sender too long")
                << tooLong << "Склад" << Outcome::Failed
                << InvoiceMessages::postingFailed()
                       + QStringLiteral("\nТекст «%1» не помещается в таблицу.").arg(tooLong.left(40));
            // The sender in this row is sound, so the text quoted in the message has to be the
            // recipient's. The outcome is Failed and not Refused, as for the name that is too
            // long: both names are filled in and differ, and the failure comes only with the
            // storing.
            engineRow(engine, "recipient not in Windows-1251")
                << "Поставщик"
                << "日本" << Outcome::Failed
                << InvoiceMessages::postingFailed() + QStringLiteral("\nТекст «日本» не помещается в таблицу.");
        }
    }
    void senderAndRecipientAreCheckedInOrder()
    {
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(Outcome, outcome);
        QFETCH(QString, message);
        // One sound line, so that the verdict depends on the names alone and an accepted pair has
        // something to post.
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 1, 1));
        const QStringList before = f->workingTable();
        const InvoicePosting::Verdict verdict = f->posting.post(sender, recipient, InvoiceMode::Receipt);
        QCOMPARE(verdict.outcome, outcome);
        // Compared in full, so a posting that succeeds must return an empty message.
        QCOMPARE(verdict.message, message);
        QVERIFY(f->boxes.shown.isEmpty()); // the caller shows the message
        // The rows that post end here, because the check below expects empty tables and an
        // untouched pending invoice.
        if (outcome == Outcome::Posted) {
            QCOMPARE(f->headers(), 1);
            return;
        }
        verifyNothingStored(before, 1);
    }

    void anEmptyInvoiceStoresNothing_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("lineAddedAndRemoved");
        for (const Engine engine : engines) {
            // The two rows reach the same empty invoice by different ways: the table cleared and
            // never filled, or filled and emptied by hand.
            engineRow(engine, "no line since the mode began") << false;
            engineRow(engine, "its only line removed") << true;
        }
    }
    void anEmptyInvoiceStoresNothing()
    {
        QFETCH(bool, lineAddedAndRemoved);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 10, 1);
        f->pending.clear();
        if (lineAddedAndRemoved) {
            f->pending.add(InvoiceMode::Shipment, f->fromStock(tea, InvoiceMode::Shipment, 1, 1));
            f->pending.removeCurrent();
        }
        const InvoicePosting::Verdict refused = f->posting.post(QString(), QString(), InvoiceMode::Shipment); // checks first
        QCOMPARE(refused.outcome, Outcome::Refused);
        QCOMPARE(refused.message, InvoiceMessages::fillRecipient());
        const InvoicePosting::Verdict empty =
            f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment);
        // Empty is an outcome of its own, apart from Refused and Failed, and it carries no message
        // for the caller to show.
        QCOMPARE(empty.outcome, Outcome::Empty);
        QCOMPARE(empty.message, QString());
        QCOMPARE(f->headers(), 0);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 10.0);
        QVERIFY(f->boxes.shown.isEmpty());
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }

    void aReceiptChangesOnlyTheStockRecordItFinds_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("byHand");
        QTest::addColumn<int>("changed"); // which of the two records of the same goods
        for (const Engine engine : engines) {
            engineRow(engine, "taken from the second record") << false << 1;
            engineRow(engine, "entered by hand: the first found") << true << 0;
        }
    }
    void aReceiptChangesOnlyTheStockRecordItFinds()
    {
        QFETCH(bool, byHand);
        QFETCH(int, changed);
        // Same goods, but quantities of 10 and 20, so the checks can tell which record was
        // changed. A braced list is evaluated from left to right, so the first record gets the
        // lower ID.
        const int records[] = {f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 10, 1),
                               f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 20, 1)};
        // The first record is changed last, so that a server's own order of rows puts it second.
        f->tables.exec(QStringLiteral("UPDATE ZarvoBase SET Price=1 WHERE ID=?"), {records[0]});
        // A typed line brings only its texts, so the posting has to search the stock for them. A
        // line taken from the stock list has to go back to the very record it came from, even
        // though an equal one precedes it.
        const PanelValues values = byHand ? InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 5, 1)
                                          : f->fromStock(records[1], InvoiceMode::Receipt, 5, 1);
        // If the list stood on one of the two tea records, the typed line could pass for one taken
        // from it.
        if (byHand) // the stock list stands on other goods
            f->selectStock(f->tables.addStock(QStringLiteral("Кофе"), QStringLiteral("А"), 1, 1));
        f->pending.add(InvoiceMode::Receipt, values);
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        // Received by hand, the first record goes from 10 to 15 and the second stays at 20. Taken
        // from the second, the first stays at 10 and the second goes from 20 to 25.
        QCOMPARE(f->stock(records[0], QStringLiteral("Kol")).toDouble(), changed == 0 ? 15.0 : 10.0);
        QCOMPARE(f->stock(records[1], QStringLiteral("Kol")).toDouble(), changed == 1 ? 25.0 : 20.0);
        // Neither way may add a third record of the same tea.
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase"), QStringLiteral("Name='Чай'")), 2);
    }

    void aReceiptFollowsItsStockRecordChangedMeanwhile_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<double>("kol");
        QTest::addColumn<int>("records");
        for (const Engine engine : engines) {
            // The stock starts at 10. Renamed and raised by one it is 11, and the 5 received make
            // 16. Set to 2 it becomes 7, so the quantity seen when the line was added is not used.
            // With the record deleted, a new one starts with the 5 received.
            engineRow(engine, "renamed: updated by its ID") << "UPDATE ZarvoBase SET Grup='Б', Kol=Kol+1" << 16.0 << 1;
            engineRow(engine, "quantity changed: the stored one counts") << "UPDATE ZarvoBase SET Kol=2" << 7.0 << 1;
            engineRow(engine, "deleted: a new record") << "DELETE FROM ZarvoBase" << 5.0 << 1;
        }
    }
    void aReceiptFollowsItsStockRecordChangedMeanwhile()
    {
        QFETCH(QString, meanwhile);
        QFETCH(double, kol);
        QFETCH(int, records);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 10, 1);
        f->pending.add(InvoiceMode::Receipt, f->fromStock(tea, InvoiceMode::Receipt, 5, 1));
        // The change comes after the line was added, so the pending invoice still holds the old
        // texts and the posting meets a record that no longer matches them.
        f->tables.exec(meanwhile); // another workstation
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase")), records);
        // In the renamed case the group in stock was "Б" when the posting began. The receipt
        // writes its own texts back over the record, so "А" is expected in all three cases.
        QCOMPARE(text(QStringLiteral("SELECT Grup FROM ZarvoBase")), QStringLiteral("А"));
        QCOMPARE(number(QStringLiteral("SELECT Kol FROM ZarvoBase")), kol);
        QCOMPARE(f->invoiceLines(), 1);
    }

    void aShipmentStoresItsStockRecordsTextsAsTheyAreNow_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("meanwhile"); // on the tables, by another workstation
        QTest::addColumn<QString>("stored");    // the shipped line's texts, Name to Strana
        for (const Engine engine : engines) {
            // The fixture joins the columns of a row with a bar, so a text that was emptied shows
            // as two bars in a row.
            engineRow(engine, "as added") << QString() << "Чай|Зелёный|Листовой|Ч-1|Ахмад|Англия";
            // A shipment works the other way round from a receipt: the texts come from the stock
            // record as it stands at the posting, and those kept in the pending line give way.
            engineRow(engine, "every text renamed")
                << "UPDATE ZarvoBase SET Name='Напитки', Grup='Улун', Podgroup='Рассыпной', Artikul='У-2', Firma='Тесс', "
                   "Strana='Китай'"
                << "Напитки|Улун|Рассыпной|У-2|Тесс|Китай";
            engineRow(engine, "a text emptied") << "UPDATE ZarvoBase SET Firma=''"
                                                << "Чай|Зелёный|Листовой|Ч-1||Англия";
        }
    }
    void aShipmentStoresItsStockRecordsTextsAsTheyAreNow()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, stored);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2, QStringLiteral("2003-12-01"),
                                           QStringLiteral("Листовой"), QStringLiteral("Ч-1"), QStringLiteral("Ахмад"),
                                           QStringLiteral("Англия"));
        f->pending.add(InvoiceMode::Shipment, f->fromStock(tea, InvoiceMode::Shipment, 4, 2));
        if (!meanwhile.isEmpty())
            f->tables.exec(meanwhile);
        QCOMPARE(f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment).outcome,
                 Outcome::Posted);
        // Only the texts follow the stock record. The quantity 4 and the price 2 are those of the
        // pending line.
        QCOMPARE(f->rows(QStringLiteral("SELECT Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price FROM Invoice2")),
                 QStringList{stored + QStringLiteral("|4|2")});
        // The stock record keeps its texts and gives up the quantity.
        QCOMPARE(
            f->rows(QStringLiteral("SELECT Name, Grup, Podgroup, Artikul, Firma, Strana, Kol FROM ZarvoBase WHERE ID=?"), {tea}),
            QStringList{stored + QStringLiteral("|6")});
    }

    void aShipmentWithinAndBeyondStock_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<double>("stockNow"); // after the line was added
        QTest::addColumn<bool>("posted");
        for (const Engine engine : engines) {
            // The line ships 5. With exactly 5 left it is posted, so the limit itself is allowed;
            // with 4 left it fails as a whole and is not cut down to what there is.
            engineRow(engine, "the whole stock") << 5.0 << true;
            engineRow(engine, "more than is left") << 4.0 << false;
        }
    }
    void aShipmentWithinAndBeyondStock()
    {
        QFETCH(double, stockNow);
        QFETCH(bool, posted);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 5, 1);
        f->pending.add(InvoiceMode::Shipment, f->fromStock(tea, InvoiceMode::Shipment, 5, 1));
        // The stock is checked again at the posting: when the line was added there were 5 pieces,
        // enough for it in both rows.
        f->tables.exec(QStringLiteral("UPDATE ZarvoBase SET Kol=?"), {stockNow});
        const QStringList before = f->workingTable();
        const InvoicePosting::Verdict verdict =
            f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment);
        QCOMPARE(verdict.outcome, posted ? Outcome::Posted : Outcome::Failed);
        // A posted shipment leaves 5 - 5 = 0 in a record that stays in the table. A failed one
        // leaves the 4 untouched.
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), posted ? 0.0 : stockNow); // sold out, not deleted
        QCOMPARE(verdict.message, posted ? QString() : InvoiceMessages::postingFailed());
        if (posted)
            return;
        verifyNothingStored(before, 1);
    }

    void aShipmentOfGoodsWithoutStockRecordFails_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<bool>("byHand");
        for (const Engine engine : engines) {
            engineRow(engine, "entered by hand") << true;
            engineRow(engine, "stock record deleted meanwhile") << false;
        }
    }
    void aShipmentOfGoodsWithoutStockRecordFails()
    {
        QFETCH(bool, byHand);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 5, 1);
        // The values are taken while the stock still has the tea. The two rows then part: either
        // the stock list moves to other goods before the line is added, or the record is deleted
        // after it.
        const PanelValues values = f->fromStock(tea, InvoiceMode::Shipment, 2, 1);
        if (byHand)
            f->selectStock(f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Б"), 5, 1));
        f->pending.add(InvoiceMode::Shipment, values);
        if (!byHand)
            f->tables.exec(QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {tea});
        const QStringList before = f->workingTable();
        const InvoicePosting::Verdict notInStock =
            f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Shipment);
        // In the row entered by hand, the record of tea "А" still holds 5, and the shipment fails
        // all the same. Equal texts in stock do not make up for a line that was not taken from a
        // stock record.
        QCOMPARE(notInStock.outcome, Outcome::Failed);
        QCOMPARE(notInStock.message, InvoiceMessages::goodsNotInStock());
        verifyNothingStored(before, 1);
        // The not-found indication does not outlive its posting.
        f->tables.exec(QStringLiteral("DELETE FROM ZarvoBase"));
        f->pending.clear();
        // A second posting on the same fixture fails for another reason. It must give the general
        // message with the table's refusal below it, and not repeat the message about goods
        // missing from the stock.
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Сбой")), 1, 1));
        refuseInvoiceLines();
        const InvoicePosting::Verdict refused =
            f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), InvoiceMode::Receipt);
        QCOMPARE(refused.outcome, Outcome::Failed);
        QCOMPARE(refused.message, InvoiceMessages::postingFailed() + QLatin1Char('\n') + refusedCause());
    }

    void twoLinesAreWrittenTogetherOrNotAtAll_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<InvoiceMode>("mode");
        QTest::addColumn<QString>("secondLineFails"); // on the tables, by another workstation
        QTest::addColumn<QString>("message");
        for (const Engine engine : engines) {
            // Each row lets the first line through and stops the second one, so whatever the first
            // line had already written must be taken back. "trigger" is no statement but a mark
            // the test looks for.
            engineRow(engine, "shipment, second beyond stock")
                << InvoiceMode::Shipment << "UPDATE ZarvoBase SET Kol=0 WHERE Grup='Б'" << InvoiceMessages::postingFailed();
            engineRow(engine, "shipment, second gone")
                << InvoiceMode::Shipment << "DELETE FROM ZarvoBase WHERE Grup='Б'" << InvoiceMessages::goodsNotInStock();
            // The table's refusal is said below the message, naming the table file or the server.
            engineRow(engine, "receipt, second line refused by the table")
                << InvoiceMode::Receipt << "trigger" << InvoiceMessages::postingFailed() + QStringLiteral("\n<refused>");
        }
    }
    void twoLinesAreWrittenTogetherOrNotAtAll()
    {
        QFETCH(InvoiceMode, mode);
        QFETCH(QString, secondLineFails);
        QFETCH(QString, message);
        const int a = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("А"), 10, 1, QStringLiteral("2003-01-01"));
        const int b = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Б"), 10, 1, QStringLiteral("2003-01-01"));
        f->pending.add(mode, f->fromStock(a, mode, 3, 1));
        f->pending.add(mode, f->fromStock(b, mode, 3, 1));
        // The condition lets the line of group "А" into the table and refuses only "Б", so the
        // posting breaks off between the two.
        if (secondLineFails == QLatin1String("trigger"))
            refuseInvoiceLines(QStringLiteral("NEW.Grup='Б'"));
        else
            f->tables.exec(secondLineFails);
        const QStringList before = f->workingTable();
        const InvoicePosting::Verdict verdict = f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), mode);
        QCOMPARE(verdict.outcome, Outcome::Failed);
        // The path or the server's name is known only now that the fixture exists. Messages
        // without the mark stay as they are.
        message.replace(QStringLiteral("<refused>"), refusedCause());
        QCOMPARE(verdict.message, message);
        verifyNothingStored(before, 2);
        // Had the first line's change survived, the quantity would be 13 after the receipt or 7
        // after the shipment, and the receipt would also have moved the date to 2004-01-26.
        QCOMPARE(f->stock(a, QStringLiteral("Kol")).toDouble(), 10.0);
        QCOMPARE(f->stock(a, QStringLiteral("Data")).toString(), QStringLiteral("2003-01-01"));
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase")),
                 secondLineFails.startsWith("DELETE") ? 1 : 2);
        // The connection is usable again: the cause removed, the same invoice posts.
        allowInvoiceLines();
        // Puts back the stock that the first row set to 0. It does not bring back a deleted
        // record, so that row ends below.
        f->tables.exec(QStringLiteral("UPDATE ZarvoBase SET Kol=10"));
        if (secondLineFails.startsWith("DELETE"))
            return;
        // The lines are not added again: the pending invoice left by the failed posting must be
        // complete enough to post as it is.
        QCOMPARE(f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), mode).outcome, Outcome::Posted);
        QCOMPARE(f->invoiceLines(), 2);
    }

    void theNewHeaderIsKnownByItsKey_data() { EngineTables::addEngineRows(); }
    void theNewHeaderIsKnownByItsKey()
    {
        // A header stored at the same second with the same names and total, by another workstation.
        const int other =
            f->tables.addHeader(QStringLiteral("2004-01-26 14:30:05"), QStringLiteral("Поставщик"), QStringLiteral("Склад"), 2.0);
        // One piece at 2 gives the total 2.0, so the new header equals the other one in date,
        // names and sum. Only its key tells them apart, and a search by contents could pick the
        // wrong one.
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 1, 2));
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        QVERIFY(f->posting.lastCode() > other);
        // A line stored under the other header would mean that the posting had joined a foreign
        // invoice.
        QCOMPARE(f->count(QStringLiteral("Invoice2.DB"), QStringLiteral("Invoice2"), QStringLiteral("Sootv=%1").arg(other)), 0);
        QCOMPARE(f->count(QStringLiteral("Invoice2.DB"), QStringLiteral("Invoice2"),
                          QStringLiteral("Sootv=%1").arg(f->posting.lastCode())),
                 1);
    }

    void aFilterOfThePendingGridLimitsTheLinesPosted_data() { EngineTables::addEngineRows(); }
    void aFilterOfThePendingGridLimitsTheLinesPosted()
    {
        // The three lines come to 3, 12 and 0.25. The filter keeps the first and the last, which
        // gives the 3.25 expected below.
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 2, 1.5));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Кофе"), QStringLiteral("Б")), 3, 4));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("В")), 1, 0.25));
        f->sets.invoices.pending.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Чай")}});
        // The set has to be read again before its rows and its sum follow the filter.
        f->pending.reopen();
        const double footer = f->sets.invoices.pending.sum(QStringLiteral("Summa"));
        QCOMPARE(footer, 3.25);
        const QStringList pendingBefore = f->workingTable();
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        // The header's total is the footer the user sees, without the 12 of the hidden line, so it
        // agrees with the lines stored under it.
        QCOMPARE(number(QStringLiteral("SELECT Summa FROM Invoice1")), footer);
        QCOMPARE(f->rows(QStringLiteral("SELECT Grup FROM Invoice2 ORDER BY ID")),
                 (QStringList{QStringLiteral("А"), QStringLiteral("В")}));
        // The hidden coffee gets no stock record either; the filter limits the whole posting and
        // not just the invoice.
        QCOMPARE(f->rows(QStringLiteral("SELECT Grup FROM ZarvoBase ORDER BY ID")),
                 (QStringList{QStringLiteral("А"), QStringLiteral("В")}));
        // The table files' mode leaves the working table as it was, hidden line included, for the
        // next mode to empty; on a server the posted invoice's lines leave it.
        QCOMPARE(f->workingTable(), workingTableAfterPosting(pendingBefore));
    }

    void aFilterHidingEveryLinePostsNothing_data() { EngineTables::addEngineRows(); }
    void aFilterHidingEveryLinePostsNothing()
    {
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 2, 1.5));
        f->sets.invoices.pending.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Кофе")}});
        f->pending.reopen();
        // The outcome depends on the lines the filter lets through and not on those in the table:
        // the working table does hold a line, and it must still be there at the end.
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Empty);
        QCOMPARE(f->headers(), 0);
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase")), 0);
        QCOMPARE(f->pendingLines(), 1);
    }

    void aLineThatIsNoSoundNumberIsRefused_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<InvoiceMode>("mode");
        QTest::addColumn<QString>("change");
        for (const Engine engine : engines) {
            // The working table is an SQLite file, whose columns accept a text or a blob where a
            // number is meant, and where 9e999 is too large for a double and becomes infinity. The
            // posting therefore cannot rely on the column's type and must check each value itself.
            engineRow(engine, "negative quantity, receipt") << InvoiceMode::Receipt << "Kol=-1";
            engineRow(engine, "negative quantity, shipment") << InvoiceMode::Shipment << "Kol=-1";
            engineRow(engine, "negative price") << InvoiceMode::Receipt << "Price=-0.5";
            engineRow(engine, "quantity a text") << InvoiceMode::Receipt << "Kol='много'";
            engineRow(engine, "price a text") << InvoiceMode::Shipment << "Price='дёшево'";
            engineRow(engine, "quantity infinite") << InvoiceMode::Receipt << "Kol=9e999";
            engineRow(engine, "price infinite") << InvoiceMode::Shipment << "Price=-9e999";
            engineRow(engine, "quantity a blob") << InvoiceMode::Receipt << "Kol=x'01'";
        }
    }
    void aLineThatIsNoSoundNumberIsRefused()
    {
        QFETCH(InvoiceMode, mode);
        QFETCH(QString, change);
        const int tea = f->tables.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2);
        f->pending.add(mode, f->fromStock(tea, mode, 1, 2));
        // The coffee is the second line and the one that gets spoiled, so the sound tea line
        // before it must not leave a trace either.
        const int coffee = f->tables.addStock(QStringLiteral("Кофе"), QStringLiteral("Молотый"), 10, 3);
        f->pending.add(mode, f->fromStock(coffee, mode, 2, 3));
        // Another program writes the working table.
        f->folder.exec(QStringLiteral("Temp.db"), QStringLiteral("UPDATE Temp SET %1 WHERE ID=?").arg(change), {coffee});
        // Brings the changed value into the open set. The change went through the folder on both
        // engines, because the working table lies there even when the invoices are kept on a
        // server.
        f->pending.reopen();
        const QStringList pendingBefore = f->workingTable();
        const InvoicePosting::Verdict verdict = f->posting.post(QStringLiteral("Склад"), QStringLiteral("Магазин"), mode);
        QCOMPARE(verdict.outcome, Outcome::Failed);
        // The cause is said below the message, naming the goods of the line.
        QVERIFY2(
            verdict.message.startsWith(InvoiceMessages::postingFailed() + QStringLiteral("\nВ строке накладной «Кофе Молотый»")),
            qPrintable(verdict.message));
        // Both lines stay pending, the spoiled one included, so the user can still correct it.
        verifyNothingStored(pendingBefore, 2);
        QCOMPARE(f->stock(tea, QStringLiteral("Kol")).toDouble(), 10.0);
        QCOMPARE(f->stock(coffee, QStringLiteral("Kol")).toDouble(), 10.0);
    }

    void aReadOfThePendingLinesThatBreaksOffPostsNothing_data() { EngineTables::addEngineRows(); }
    void aReadOfThePendingLinesThatBreaksOffPostsNothing()
    {
        // Three typed lines, so that the reading can break off after some of them were already
        // read well.
        for (const char *grup : {"А", "Б", "В"})
            f->pending.add(InvoiceMode::Receipt,
                           InvoiceFixture::typed(goods(QStringLiteral("Чай"), QString::fromUtf8(grup)), 1, 1));
        // A statement whose reading fails at its third line once the working table holds a line
        // numbered 5: the reading breaks off in the middle, as on a damaged page or a share that stalls.
        f->sets.invoices.pending.setStatement(
            QStringLiteral("Select * From Temp Where ID < 100000002 "
                           "Or (Select Count(*) From Temp Where ID = 5) = 0 Or json('no json') Is Null"));
        f->sets.invoices.pending.open();
        QCOMPARE(f->sets.invoices.pending.rowCount(), 3);
        // The set is not reopened after this, so it goes on showing three sound rows. The failure
        // can only come from the posting reading the lines again.
        f->folder.exec(QStringLiteral("Temp.db"),
                       QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                      "VALUES (5, 'Чай', 'Г', '', '', '', '', 1, 1)"));
        // The lines read before the break must not be posted as if they were the whole invoice,
        // nor may the broken reading count as an empty one.
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Failed);
        QCOMPARE(f->headers(), 0);
        QCOMPARE(f->invoiceLines(), 0);
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase")), 0);
        // The three lines and the one inserted above: the posting removed none of them, on the
        // server either.
        QCOMPARE(f->pendingLines(), 4);
        QVERIFY(!QFileInfo::exists(f->places.postingIdFile()));
    }

    void refreshingAfterPostingFollowsItsOrder_data() { EngineTables::addEngineRows(); }
    void refreshingAfterPostingFollowsItsOrder()
    {
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 1, 1));
        // An older invoice is in the journal already, so standing on the new one is not just a
        // matter of it being the only row.
        f->tables.addHeader(QStringLiteral("2004-01-01 10:00:00"), QStringLiteral("Ранний"), QStringLiteral("Склад"), 1);
        QStringList opened;
        for (RecordSet *set :
             {&f->sets.stock.list, &f->sets.invoices.journal, &f->sets.invoices.senders, &f->sets.invoices.recipients,
              &f->sets.stock.categories, &f->sets.stock.sections, &f->sets.stock.makers, &f->sets.stock.countries})
            connect(set, &RecordSet::opened, this, [&opened, set] { opened << set->name(); });
        // The sets are being listened to before the posting starts, so an opening by post() itself
        // would show up in the list.
        QCOMPARE(f->posting.post(QStringLiteral("Поставщик"), QStringLiteral("Склад"), InvoiceMode::Receipt).outcome,
                 Outcome::Posted);
        QVERIFY(opened.isEmpty()); // nothing is refreshed before the caller asks
        f->posting.refreshAfterPosting();
        // The whole list is compared, so a set opened twice, left out or out of turn fails the
        // test. A new set in the refresh has to be added both here and to the loop above.
        QCOMPARE(opened, (QStringList{QStringLiteral("Query1"), QStringLiteral("Query4"), QStringLiteral("Query6"),
                                      QStringLiteral("Query7"), QStringLiteral("Query8"), QStringLiteral("Query10"),
                                      QStringLiteral("Query12"), QStringLiteral("Query13")}));
        QCOMPARE(f->sets.invoices.journal.currentRow(), 1);
        // The older header was stored without lines, so one row here shows that the lines on
        // display belong to the new invoice.
        QCOMPARE(f->sets.invoices.lines.rowCount(), 1);
    }

    void textsPassThroughUnchanged_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<QString>("value");
        for (const Engine engine : engines) {
            // Each value would be changed, or would break the statement, if it were pasted into
            // SQL, read as a search pattern or converted to a wrong character set. It has to come
            // back exactly as it went in.
            engineRow(engine, "double quotes") << "Фирма \"Рога и копыта\"";
            engineRow(engine, "apostrophes") << "O'Brien's ''tea''";
            engineRow(engine, "statement-like") << "'); DROP TABLE ZarvoBase; --";
            engineRow(engine, "pattern characters") << "100% _чай_ \\ *";
            engineRow(engine, "Cyrillic with ё and №") << "Ёжик № 5 — «ЪЫЬ»";
            // 254 letters and an apostrophe make 255 characters, so the longest text must fit even
            // with a character that is doubled when quoted in SQL.
            engineRow(engine, "255 characters") << QString(254, QChar(0x0416)) + QLatin1Char('\'');
        }
    }
    void textsPassThroughUnchanged()
    {
        QFETCH(QString, value);
        // Two of the six texts are the first and the last ten characters of the value, so a mix-up
        // of those columns shows.
        const GoodsKey key{value, value + QString(), value.left(10), value.right(10), value, value};
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(key, 4, 2));
        // A sender equal to the recipient would be refused, so the last character makes it
        // different. Cutting at 200 first keeps the result within 201 characters, short enough to
        // be stored.
        const QString sender = value.left(200) + QStringLiteral("1");
        QCOMPARE(f->posting.post(sender, value, InvoiceMode::Receipt).outcome, Outcome::Posted);
        f->posting.refreshAfterPosting();
        const int id = f->sets.stock.list.value(QStringLiteral("ID")).toInt();
        // The set of current records is read after the refresh and stands on the only stock record
        // there is, the one this receipt created.
        QCOMPARE(StockRecord::current(f->sets.stock.list)->goods, key);
        QCOMPARE(GoodsKey::of(f->sets.invoices.lines), key);
        QCOMPARE(f->sets.invoices.journal.text(QStringLiteral("Sender")), sender);
        QCOMPARE(f->sets.invoices.journal.text(QStringLiteral("Recipien")), value);

        // Shipped back out, the goods are found by their texts and carried into the invoice line.
        f->pending.clear();
        f->pending.add(InvoiceMode::Shipment, f->fromStock(id, InvoiceMode::Shipment, 4, 2));
        // The same two names change places, so each text is also stored in the other column of the
        // header.
        QCOMPARE(f->posting.post(value, sender, InvoiceMode::Shipment).outcome, Outcome::Posted);
        f->posting.refreshAfterPosting();
        QCOMPARE(GoodsKey::of(f->sets.invoices.lines), key);
        // The 4 received are the 4 shipped. Nothing is left, but the record stays, and the count
        // of 1 below shows that no second one was made for the same texts.
        QCOMPARE(f->stock(id, QStringLiteral("Kol")).toDouble(), 0.0);
        QCOMPARE(f->count(QStringLiteral("ZarvoBase.DB"), QStringLiteral("ZarvoBase")), 1);
        QVERIFY(f->boxes.shown.isEmpty());
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included after it. Without that include the program does not link.
QTEST_MAIN(PostingTest)
#include "tst_posting.moc"
