/*
 * Checks how lines enter, change in and leave the working table of an invoice not yet posted, with
 * no window involved. A test puts stock records into the folder, turns them into panel values with
 * fromStock or loaded, or makes values for hand-typed goods with typed, and passes them to
 * pending.add. The outcome is then read in two ways: by SQL from the table Temp and from the
 * record set sets.invoices.pending. The fixture is rebuilt before a test function or data row
 * runs, so no ids, stock or lines carry over between them.
 */
#include "InvoiceFixture.h"

#include "storage/Failure.h"

#include <QtTest>

#include <memory>

// Test data columns travel through QVariant, so the enum must be a declared meta type before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(InvoiceMode)

class PendingInvoiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<InvoiceFixture> f;

private slots:
    void init() { f = std::make_unique<InvoiceFixture>(); }
    void cleanup() { f.reset(); }

    // Both directions are listed because the replacement rule does not depend on the mode.
    void addingSameGoodsAgainReplacesQuantityAndPrice_data()
    {
        QTest::addColumn<InvoiceMode>("mode");
        QTest::newRow("receipt") << InvoiceMode::Receipt;
        QTest::newRow("shipment") << InvoiceMode::Shipment;
    }
    void addingSameGoodsAgainReplacesQuantityAndPrice()
    {
        QFETCH(InvoiceMode, mode);
        const int id = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2.5);
        // 2.5 is the price in stock, so there is nothing to confirm and the line goes straight in.
        QCOMPARE(f->pending.add(mode, f->fromStock(id, mode, 3, 2.5)), PendingInvoice::Added::Inserted);
        // The second time the price differs, yet no question is asked: the line exists.
        QCOMPARE(f->pending.add(mode, f->fromStock(id, mode, 7, 3.25)), PendingInvoice::Added::Updated);
        // The quantity is replaced, not summed: 7.0 rather than 3 + 7 = 10. The five bars in a row
        // enclose four empty columns, Podgroup to Strana.
        QCOMPARE(f->workingTable(), QStringList{QStringLiteral("%1|Чай|Зелёный|||||7.0|3.25").arg(id)});
        // Adding also opens the pending set; no test step does so.
        QVERIFY(f->sets.invoices.pending.isOpen());
        QCOMPARE(f->sets.invoices.pending.rowCount(), 1);
    }

    void aStockRecordRenamedMeanwhileKeepsOneLine()
    {
        const int id = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2.5);
        QCOMPARE(f->pending.add(InvoiceMode::Receipt, f->fromStock(id, InvoiceMode::Receipt, 3, 2.5)),
                 PendingInvoice::Added::Inserted);
        // Another workstation renames the record; after a refresh the user adds it again.
        f->folder.exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("UPDATE ZarvoBase SET Grup='Жёлтый' WHERE ID=?"), {id});
        // The group now reads differently, so the goods no longer match the stored line; the id
        // does, and that is enough for an update instead of a second line.
        QCOMPARE(f->pending.add(InvoiceMode::Receipt, f->fromStock(id, InvoiceMode::Receipt, 4, 2.5)),
                 PendingInvoice::Added::Updated);
        // The update rewrites the texts too: the old group is gone and the quantity is 4.0, not 3
        // + 4.
        QCOMPARE(f->workingTable(), QStringList{QStringLiteral("%1|Чай|Жёлтый|||||4.0|2.5").arg(id)});
    }

    void newPriceAsksBeforeInserting_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("asked");
        // Lines expected at the end, 0 or 1; the test also reads it as a flag for whether the
        // insertion took place.
        QTest::addColumn<int>("lines");
        QTest::newRow("stock price") << 2.5 << QList<bool>{} << false << 1;
        QTest::newRow("new price, yes") << 4.0 << QList<bool>{true} << true << 1;
        QTest::newRow("new price, no") << 4.0 << QList<bool>{false} << true << 0;
    }
    void newPriceAsksBeforeInserting()
    {
        QFETCH(double, price);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, asked);
        QFETCH(int, lines);
        const int id = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Чёрный"), 10, 2.5);
        using Added = PendingInvoice::Added;
        // The same values serve both calls: add keeps no question open between them, the caller
        // repeats the call together with the answer.
        const PanelValues values = f->fromStock(id, InvoiceMode::Receipt, 1, price);
        Added added = f->pending.add(InvoiceMode::Receipt, values);
        QCOMPARE(added == Added::NewPriceToConfirm, asked);
        if (asked) {
            // Nothing is written before the answer.
            QCOMPARE(f->pendingLines(), 0);
            using NewPrice = PendingInvoice::NewPrice;
            // The answer is read only after a question, so the empty list of the first data row is
            // never touched.
            added = f->pending.add(InvoiceMode::Receipt, values, answers.first() ? NewPrice::Accepted : NewPrice::Declined);
        }
        // In the row with the stock price this is still the verdict of the first call.
        QCOMPARE(added, lines ? Added::Inserted : Added::Declined);
        QCOMPARE(f->pendingLines(), lines);
        if (lines) {
            QCOMPARE(f->folder.scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT ID FROM Temp")).toInt(), id);
            QCOMPARE(f->folder.scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT Price FROM Temp")).toDouble(), price);
        }
        // Either way the pending grid shows the working table.
        QVERIFY(f->sets.invoices.pending.isOpen());
    }

    void goodsEnteredByHandAreNumberedFrom100000001_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty table") << QList<int>{} << 100000001;
        // An id of 99999999 lies below the range for hand-entered goods, so it does not count and
        // numbering begins at its start.
        QTest::newRow("lines of stock records only") << QList<int>{5, 99999999} << 100000001;
        QTest::newRow("largest at the bound") << QList<int>{100000000} << 100000001;
        // The next number is the largest plus one, 100000005 + 1; the gap from 100000002 to
        // 100000004 is not filled.
        QTest::newRow("after hand-entered lines") << QList<int>{7, 100000001, 100000005} << 100000006;
    }
    void goodsEnteredByHandAreNumberedFrom100000001()
    {
        QFETCH(QList<int>, present);
        QFETCH(int, expected);
        // The id's digits serve as the group, which makes the seeded rows different goods and
        // keeps them from matching the goods added below.
        for (int id : present)
            f->folder.exec(QStringLiteral("Temp.db"),
                           QStringLiteral("INSERT INTO Temp (ID, Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price) "
                                          "VALUES (?, 'x', ?, '', '', '', '', 1, 1)"),
                           {id, QString::number(id)});
        f->pending.add(InvoiceMode::Receipt,
                       InvoiceFixture::typed(goods(QStringLiteral("Новое"), QStringLiteral("Изделие")), 2, 3));
        QCOMPARE(f->folder.scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT ID FROM Temp WHERE Grup='Изделие'")).toInt(),
                 expected);
    }

    // The line takes a stock id only while the stock list still stands on the goods in the panel.
    // Here the values describe the first record and the list stands on the second, so neither id
    // is used.
    void aMovedStockListMakesTheLineHandEntered()
    {
        const int first = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2.5);
        const int second = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Чёрный"), 10, 2.5);
        const PanelValues values = f->fromStock(first, InvoiceMode::Receipt, 1, 2.5);
        f->selectStock(second); // moved by the keyboard after the panel was loaded
        f->pending.add(InvoiceMode::Receipt, values);
        QCOMPARE(f->folder.scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT ID FROM Temp")).toInt(),
                 PendingInvoice::firstHandEnteredId);
    }

    void goodsKeyComparesExactly()
    {
        // A stock record whose section is NULL is the same goods as the panel's empty section.
        const int id = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 10, 2.5);
        f->pending.add(InvoiceMode::Receipt, f->fromStock(id, InvoiceMode::Receipt, 1, 2.5));
        // Typed goods carry no stock id, so this call can find the first line only by comparing
        // the texts.
        f->pending.add(InvoiceMode::Receipt,
                       InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Зелёный")), 2, 2.5));
        QCOMPARE(f->pendingLines(), 1);
        // Letter case and a trailing blank make other goods.
        f->pending.add(InvoiceMode::Receipt,
                       InvoiceFixture::typed(goods(QStringLiteral("чай"), QStringLiteral("Зелёный")), 3, 2.5));
        f->pending.add(InvoiceMode::Receipt,
                       InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Зелёный ")), 4, 2.5));
        // The first line kept its stock id although the typed goods updated it to quantity 2.0.
        // The two near matches became lines of their own, numbered in the order they were added.
        QCOMPARE(f->workingTable(), (QStringList{QStringLiteral("%1|Чай|Зелёный|||||2.0|2.5").arg(id),
                                                 QStringLiteral("100000001|чай|Зелёный|||||3.0|2.5"),
                                                 QStringLiteral("100000002|Чай|Зелёный |||||4.0|2.5")}));
    }

    void shipmentChecksTheTypedQuantity_data()
    {
        QTest::addColumn<InvoiceMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("equal to stock") << InvoiceMode::Shipment << "5" << true;
        QTest::newRow("one more") << InvoiceMode::Shipment << "6" << false;
        QTest::newRow("empty") << InvoiceMode::Shipment << "" << false;
        QTest::newRow("not a number") << InvoiceMode::Shipment << "пять" << false;
        // The same "6" that a shipment refuses passes here, although the values below are loaded
        // with the shipment limit.
        QTest::newRow("receipt has no limit") << InvoiceMode::Receipt << "6" << true;
    }
    void shipmentChecksTheTypedQuantity()
    {
        QFETCH(InvoiceMode, mode);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        const int id = f->folder.addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 5, 2.5);
        f->selectStock(id);
        PanelValues values = f->loaded(InvoiceMode::Shipment); // the limit is the stock quantity
        values.quantityText = text;
        // Mimics an editor that caps its value at the limit: "6" yields 5.0, which alone would
        // look acceptable. The refusal therefore has to come from the typed text. Text that is not
        // a number converts to 0.
        values.quantity = qMin(text.toDouble(), 5.0);
        const auto added = f->pending.add(mode, values);
        QCOMPARE(added, accepted ? PendingInvoice::Added::Inserted : PendingInvoice::Added::Refused);
        QCOMPARE(f->pendingLines(), accepted ? 1 : 0);
        // A refusal leaves the pending set closed, as it was before the call.
        QCOMPARE(f->sets.invoices.pending.isOpen(), accepted);
    }

    void anEmptyNumberEditorWritesNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::newRow("quantity") << ""
                                  << "2";
        // The price is a single blank, which counts as empty just like a text of no length.
        QTest::newRow("price") << "1"
                               << " ";
    }
    void anEmptyNumberEditorWritesNothing()
    {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        // The numbers stay at 1 and 2 while the texts are overwritten, so the exception can only
        // stem from the texts.
        PanelValues values = InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Белый")), 1, 2);
        values.quantityText = quantity;
        values.priceText = price;
        // An empty number is reported by a thrown Failure, unlike a quantity above the limit,
        // which comes back as the verdict Refused.
        QVERIFY_THROWS_EXCEPTION(Failure, f->pending.add(InvoiceMode::Receipt, values));
        QCOMPARE(f->pendingLines(), 0);
    }

    void removingTakesTheCurrentLine()
    {
        const GoodsKey a = goods(QStringLiteral("Чай"), QStringLiteral("А"));
        const GoodsKey b = goods(QStringLiteral("Чай"), QStringLiteral("Б"));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(a, 1, 1));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(b, 2, 2));
        // Rows count from 0, so this is the second line, the one with group Б.
        f->sets.invoices.pending.moveTo(1);
        // An empty string means the line was removed; otherwise the returned text is the message
        // for the user.
        QCOMPARE(f->pending.removeCurrent(), QString());
        QCOMPARE(f->workingTable(), QStringList{QStringLiteral("100000001|Чай|А|||||1.0|1.0")});
        // The record set has been read again by the removal itself.
        QCOMPARE(f->sets.invoices.pending.rowCount(), 1);
    }

    void removingWithNoLineIsRefused_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("closed since the mode began") << "closed";
        QTest::newRow("last line removed") << "emptied";
        QTest::newRow("filter hides every line") << "filtered";
        QTest::newRow("working table gone") << "broken";
    }
    void removingWithNoLineIsRefused()
    {
        QFETCH(QString, state);
        // Leaves the pending set closed, which is already the whole setup of the first state.
        f->pending.clear();
        if (state != QLatin1String("closed")) {
            f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 1, 1));
            if (state == QLatin1String("emptied"))
                QCOMPARE(f->pending.removeCurrent(), QString());
            if (state == QLatin1String("filtered")) {
                // The only line is Чай, so a filter for Кофе leaves no current line while the
                // table still holds one. The filter is set first and takes effect with the reopen.
                f->sets.invoices.pending.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Кофе")}});
                f->pending.reopen();
            }
            // The drop goes through the program's own connection, where the working table's
            // database is attached under the name working.
            if (state == QLatin1String("broken"))
                f->database.connection().exec(QStringLiteral("DROP TABLE working.Temp"));
        }
        const QString refusal = f->pending.removeCurrent();
        // A failure of the table itself is said below the message.
        const QString cause =
            state == QLatin1String("broken")
                ? QStringLiteral("\nОшибка при работе с таблицей «%1»: no such table: Temp").arg(f->places.workingTablePath())
                : QString();
        // The four states share one message; only the broken table adds a second line with the
        // path and the database's own error text.
        QCOMPARE(refusal, InvoiceMessages::nothingToRemove() + cause);
    }

    // quantityLeft and priceLeft are static and work from their arguments alone, so no stock or
    // lines are prepared. The limit passed is 5: "6" warns in a shipment, "5" does not.
    void leavingTheQuantityEditor_data()
    {
        QTest::addColumn<InvoiceMode>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("setZero");
        QTest::addColumn<bool>("warned");
        QTest::newRow("shipment above stock") << InvoiceMode::Shipment << "6" << false << true;
        QTest::newRow("shipment at stock") << InvoiceMode::Shipment << "5" << false << false;
        QTest::newRow("shipment empty") << InvoiceMode::Shipment << "" << true << false;
        QTest::newRow("receipt above") << InvoiceMode::Receipt << "6" << false << false;
        // An empty quantity becomes zero in any mode, without a warning.
        QTest::newRow("idle empty") << InvoiceMode::Idle << "" << true << false;
    }
    void leavingTheQuantityEditor()
    {
        QFETCH(InvoiceMode, mode);
        QFETCH(QString, text);
        QFETCH(bool, setZero);
        QFETCH(bool, warned);
        const PendingInvoice::QuantityLeft left = PendingInvoice::quantityLeft(mode, text, 5);
        QCOMPARE(left.setToZero, setZero);
        QCOMPARE(left.exceeded, warned);
        // The price has neither mode nor limit: the only question is whether the editor was left
        // empty.
        QCOMPARE(PendingInvoice::priceLeft(text), text.isEmpty());
    }

    void clearingEmptiesTheWorkingTableAndClosesThePendingSet()
    {
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("А")), 1, 1));
        f->pending.add(InvoiceMode::Receipt, InvoiceFixture::typed(goods(QStringLiteral("Чай"), QStringLiteral("Б")), 1, 1));
        f->pending.clear();
        QCOMPARE(f->pendingLines(), 0);
        QVERIFY(!f->sets.invoices.pending.isOpen());
        // Asking for lines is allowed while the set is closed and gives false.
        QVERIFY(!f->pending.hasLines());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(PendingInvoiceTest)
#include "tst_pendinginvoice.moc"
