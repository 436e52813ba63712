// The record sets read the same rows in the same order on both engines: Russian dictionary order
// and letter case ignored in matching, no value first, the stored order of a table's keys, and the
// reference lists in the order of their values.
#include "EngineTables.h"

#include "invoices/InvoiceLists.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Failure.h"

#include <QtTest>

#include <memory>

namespace {

QStringList column(RecordSet &set, const QString &field)
{
    QStringList values;
    for (bool row = set.first(); row; row = set.next())
        values << (set.value(field).isNull() ? QStringLiteral("<null>") : set.text(field));
    return values;
}

} // namespace

class EnginesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_server = std::make_unique<PostgresServer>(); }

    void sameRowsOnBothEngines_data() { EngineTables::addEngineRows(); }
    void sameRowsOnBothEngines()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, m_server.get());
        // Stored in an order that is none of the orders asked for below.
        const QStringList names{QStringLiteral("яблоко"), QStringLiteral("Ёж"),    QStringLiteral("ель"),
                                QStringLiteral("Apple"),  QStringLiteral("10 шт"), QStringLiteral("ЕЛЬ"),
                                QStringLiteral("банан"),  QStringLiteral("apple"), QStringLiteral("ёлка")};
        for (const QString &name : names)
            tables.addStock(name.size() % 2 ? QStringLiteral("Б") : QStringLiteral("А"), name, 1, 2);
        tables.exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES (NULL, NULL, 3, 4)"));
        // A changed row keeps its place in the stored order.
        tables.exec(QStringLiteral("UPDATE ZarvoBase SET Kol = 5 WHERE Grup = ?"), {QStringLiteral("яблоко")});

        Database database;
        tables.connect(database);
        StockLists stock(database);
        try {
            stock.list.open();
            QCOMPARE(column(stock.list, QStringLiteral("Grup")), QStringList(names) << QStringLiteral("<null>"));
            QCOMPARE(stock.list.sum(QStringLiteral("Summa")), 9 * 2.0 + 5 * 2.0 - 2.0 + 12.0);

            stock.list.setSort(QStringLiteral("Grup"), Qt::AscendingOrder);
            stock.list.open();
            // ё sorts as е, before it where the rest is equal; lower case before upper case.
            const QStringList ascending{QStringLiteral("<null>"), QStringLiteral("10 шт"),  QStringLiteral("банан"),
                                        QStringLiteral("Ёж"),     QStringLiteral("ёлка"),   QStringLiteral("ель"),
                                        QStringLiteral("ЕЛЬ"),    QStringLiteral("яблоко"), QStringLiteral("apple"),
                                        QStringLiteral("Apple")};
            QCOMPARE(column(stock.list, QStringLiteral("Grup")), ascending);
            stock.list.setSort(QStringLiteral("Grup"), Qt::DescendingOrder);
            stock.list.open();
            QStringList descending = ascending;
            std::reverse(descending.begin(), descending.end());
            QCOMPARE(column(stock.list, QStringLiteral("Grup")), descending);

            // Letter case ignored, Cyrillic as Latin; ё is not е.
            stock.list.clearSort();
            stock.list.setFilter({{QStringLiteral("Grup"), Condition::Op::Contains, QStringLiteral("ЕЛ")}});
            stock.list.open();
            QCOMPARE(column(stock.list, QStringLiteral("Grup")), (QStringList{QStringLiteral("ель"), QStringLiteral("ЕЛЬ")}));
            stock.list.setFilter({{QStringLiteral("Grup"), Condition::Op::ContainsMatchingCase, QStringLiteral("pp")}});
            stock.list.open();
            QCOMPARE(column(stock.list, QStringLiteral("Grup")), (QStringList{QStringLiteral("Apple"), QStringLiteral("apple")}));
            stock.list.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QVariant()}});
            stock.list.open();
            QCOMPARE(stock.list.rowCount(), 1);

            // A reference list in the order of its values, the empty one first.
            stock.categories.open();
            QCOMPARE(column(stock.categories, QStringLiteral("Name")),
                     (QStringList{QStringLiteral("<null>"), QStringLiteral("А"), QStringLiteral("Б")}));
        } catch (const Failure &failure) {
            QFAIL(qPrintable(failure.message()));
        }
    }

    // The journal's last header is the newest, and the lines follow the current header.
    void journalOrder_data() { EngineTables::addEngineRows(); }
    void journalOrder()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, m_server.get());
        const int first = tables.addHeader(QStringLiteral("2027-01-01 10:00:00"), QStringLiteral("Я"), QStringLiteral("А"), 1);
        const int second = tables.addHeader(QStringLiteral("2026-12-31 09:00:00"), QStringLiteral("А"), QStringLiteral("Я"), 2);
        tables.addLine(second, QStringLiteral("К"), QStringLiteral("Б"), 1, 2);
        tables.addLine(first, QStringLiteral("К"), QStringLiteral("А"), 1, 1);
        tables.exec(QStringLiteral("UPDATE Invoice1 SET Sender = ? WHERE Code = ?"), {QStringLiteral("Ю"), first});

        Database database;
        tables.connect(database);
        InvoiceLists invoices(database);
        try {
            invoices.journal.open();
            invoices.lines.open();
            QCOMPARE(column(invoices.journal, QStringLiteral("Code")),
                     (QStringList{QString::number(first), QString::number(second)}));
            invoices.journal.last();
            QCOMPARE(column(invoices.lines, QStringLiteral("Grup")), QStringList{QStringLiteral("Б")});
            QCOMPARE(invoices.lines.sum(QStringLiteral("Summa")), 2.0);
        } catch (const Failure &failure) {
            QFAIL(qPrintable(failure.message()));
        }
    }

private:
    std::unique_ptr<PostgresServer> m_server;
};

QTEST_GUILESS_MAIN(EnginesTest)
#include "tst_engines.moc"
