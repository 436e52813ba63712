// A list sorted by a text column shows its rows in one order whichever way the engine finds them:
// by a sort of every row, or, for a column with an index of its own and few values, walking the
// values in dictionary order with the rows of each from the index. No value first (last when
// descending), then empty texts, "ё" beside "е", lower case before upper; equal values by key.
#include "EngineTables.h"

#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/RecordStatement.h"
#include "storage/TextFunctions.h"

#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The keys of the rows a record set shows, from its first row to its last, page after page.
QList<int> keys(RecordSet &set)
{
    QList<int> shown;
    for (bool row = set.first(); row; row = set.next())
        shown << set.value(QStringLiteral("ID")).toInt();
    return shown;
}

struct StoredValue {
    int id = 0;
    QVariant value;
    double kol = 0;
    QString firma;
    QString name;
};

// The order of the lists spelled out: no value first, then texts by their keys, equal keys by the
// record's key whichever the direction.
QList<int> expectedOrder(QList<StoredValue> rows, Qt::SortOrder order)
{
    const auto compareValues = [](const QVariant &a, const QVariant &b) {
        if (a.isNull() || b.isNull())
            return int(b.isNull()) - int(a.isNull());
        return TextFunctions::sortKey(a.toString()).compare(TextFunctions::sortKey(b.toString()));
    };
    std::sort(rows.begin(), rows.end(), [&](const StoredValue &a, const StoredValue &b) {
        const int values = compareValues(a.value, b.value);
        if (values != 0)
            return order == Qt::AscendingOrder ? values < 0 : values > 0;
        return a.id < b.id;
    });
    QList<int> ids;
    for (const StoredValue &row : rows)
        ids << row.id;
    return ids;
}

} // namespace

class SortOrderTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_server = std::make_unique<PostgresServer>(); }

    void indexedColumnsSortAsAnyOther_data() { EngineTables::addEngineRows(); }
    void indexedColumnsSortAsAnyOther()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, m_server.get());
        // Each value many times, its rows spread over the keys, more rows than a page holds. The
        // same values in Grup (with an index) and in Artikul (without one).
        const QList<QVariant> values{QVariant(),
                                     QString(""),
                                     QStringLiteral("ель"),
                                     QStringLiteral("Ёж"),
                                     QStringLiteral("ёлка"),
                                     QStringLiteral("ЕЛЬ"),
                                     QStringLiteral("елка"),
                                     QStringLiteral("еж"),
                                     QStringLiteral("10 шт"),
                                     QStringLiteral("2 шт"),
                                     QStringLiteral("банан"),
                                     QStringLiteral("Банан"),
                                     QStringLiteral("яблоко"),
                                     QStringLiteral("apple"),
                                     QStringLiteral("Apple")};
        QList<StoredValue> stored;
        for (int i = 0; i < 700; ++i) {
            StoredValue row;
            row.value = values.at((i * 7 + i / 13) % values.size());
            row.kol = i % 3;
            row.firma = i % 4 ? QStringLiteral("Фирма") : QStringLiteral("Другая");
            row.name = i % 5 ? QStringLiteral("товар") : QStringLiteral("ТОВАР особый");
            row.id = tables
                         .exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Artikul, Firma, Kol, Price) "
                                              "VALUES (?, ?, ?, ?, ?, 1)"),
                               {row.name, row.value, row.value, row.firma, row.kol})
                         .toInt();
            stored << row;
        }

        Database database;
        tables.connect(database);
        StockLists stock(database);
        RecordSet &list = stock.list;
        const auto only = [&stored](const std::function<bool(const StoredValue &)> &kept) {
            QList<StoredValue> rows;
            std::copy_if(stored.begin(), stored.end(), std::back_inserter(rows), kept);
            return rows;
        };
        const struct {
            const char *what;
            QString statement;
            Filter filter;
            QList<StoredValue> rows;
        } cases[] = {
            {"every record", StockLists::allRecordsStatement(), {}, stored},
            {"records in stock", StockLists::nonZeroStatement(), {}, only([](const StoredValue &row) { return row.kol != 0; })},
            {"a maker, by its index",
             StockLists::allRecordsStatement(),
             {{QStringLiteral("Firma"), Condition::Op::Equal, QStringLiteral("Другая")}},
             only([](const StoredValue &row) { return row.firma == QStringLiteral("Другая"); })},
            {"a part of the name",
             StockLists::allRecordsStatement(),
             {{QStringLiteral("Name"), Condition::Op::Contains, QStringLiteral("особ")}},
             only([](const StoredValue &row) { return row.name.contains(QStringLiteral("особ")); })},
        };
        for (const auto &test : cases) {
            list.setStatement(test.statement);
            list.setFilter(test.filter);
            for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
                const QList<int> expected = expectedOrder(test.rows, order);
                for (const QString &field : {QStringLiteral("Grup"), QStringLiteral("Artikul")}) {
                    list.setSort(field, order);
                    list.open();
                    QVERIFY2(keys(list) == expected,
                             qPrintable(QStringLiteral("%1, %2 %3")
                                            .arg(QLatin1String(test.what), field)
                                            .arg(order == Qt::AscendingOrder ? "ascending" : "descending")));
                }
            }
        }
    }

    void onlyFewDistinctValuesAreWalked()
    {
        TestProgramFolder folder;
        // Grup: two values; Name: more than a walk takes; Podgroup: two values equal in dictionary
        // order ("еж" and the same with a soft hyphen), whose rows interleave by key.
        const QString softHyphen = QStringLiteral("е\u00ADж");
        folder.exec(QStringLiteral("ZarvoBase.DB"),
                    QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
                                   "INSERT INTO ZarvoBase (Name, Grup, Podgroup, Kol, Price) SELECT 'товар ' || i, "
                                   "CASE WHEN i % 2 THEN 'б' ELSE 'а' END, CASE WHEN i % 3 THEN 'еж' ELSE ? END, 1, 1 FROM n"),
                    {softHyphen});
        Database database;
        database.connect(folder.places());
        RecordStatement statement(QStringLiteral("Query1"));
        statement.setText(StockLists::allRecordsStatement());
        statement.setKeyField(QStringLiteral("ID"));
        statement.describe(database);
        const auto walked = [&statement](const QString &field) {
            statement.setSort(field, Qt::AscendingOrder);
            return statement.pageText().contains(QLatin1String(TextFunctions::rankedName));
        };
        QVERIFY(walked(QStringLiteral("Grup")));
        QVERIFY(!walked(QStringLiteral("Name")));
        QVERIFY(!walked(QStringLiteral("Podgroup")));
        QVERIFY(!walked(QStringLiteral("Artikul"))); // no index

        // The equal values keep their rows in the order of their keys.
        statement.setSort(QStringLiteral("Podgroup"), Qt::AscendingOrder);
        QList<int> ids;
        statement.select(database, statement.pageText(), RecordStatement::pageValues(6, 0), [&ids](QSqlQuery &query) {
            while (query.next())
                ids << query.value(0).toInt();
        });
        QCOMPARE(ids, (QList<int>{1, 2, 3, 4, 5, 6}));
    }

private:
    std::unique_ptr<PostgresServer> m_server;
};

QTEST_MAIN(SortOrderTest)
#include "tst_sortorder.moc"
