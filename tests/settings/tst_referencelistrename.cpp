/*
 * Checks that renaming one value of a reference list replaces it in every row of its table and
 * leaves the other values alone, both on a folder of table files and on a PostgreSQL server. Each
 * data row names the engine, the list's page, the old and new value, and the contents expected in
 * the stock and header tables. The test fills both tables with the same records for each row,
 * opens the lists, runs the rename and reads the tables back through rowsOf(). It also looks at
 * the open list and, on a server, at the stored day of the last stock change.
 */
#include "EngineTables.h"
#include "invoices/InvoiceLists.h"
#include "settings/ReferenceListRename.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"

#include <QtTest>

#include <memory>

namespace {

// Every row of a table, its fields as text joined by "|", in the order of its key.
QStringList rowsOf(const Database &database, const QString &fields, const QString &table, const QString &key)
{
    Statement select(database, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(fields, table, key));
    QStringList rows;
    // Counts the columns by their commas: "Sender, Recipien" has one and gives 2. An expression
    // with a comma of its own, such as a function call, would be counted wrongly.
    const int count = int(fields.count(QLatin1Char(','))) + 1;
    // run() already stands on the first row, or returns false when there is none, so an empty
    // table gives an empty list.
    for (bool row = select.run(); row; row = select.next()) {
        QStringList values;
        for (int column = 0; column < count; ++column)
            values << select.value(column).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// Renaming a value of each reference list throughout its table, on both engines.
class ReferenceListRenameTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;

private slots:
    void initTestCase() { server = std::make_unique<PostgresServer>(); }

    void eachListRenamesItsValueThroughoutItsTable_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("oldValue");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<QStringList>("stock");
        QTest::addColumn<QStringList>("headers");
        // The contents before a rename, as Name|Podgroup|Firma|Strana, and below as
        // Sender|Recipien. They must match the records the test adds, in the same order, as each
        // case expects one of the two unchanged.
        const QStringList stock{"Обувь|Зимняя|Заря|Россия", "Одежда|Летняя|Заря|Китай", "Обувь|Летняя|Восток|Россия"};
        const QStringList headers{"Альфа|Склад", "Склад|Альфа", "Бета|Гамма"};
        for (const auto &[engine, name] : {std::pair{Engine::Folder, "folder"}, std::pair{Engine::Server, "server"}}) {
            // Pages 0 to 3 stand for the columns Name, Podgroup, Firma and Strana. Each old value
            // occurs in two of the three records, so a rename that stopped at the first would
            // fail, and the third record must stay as it is.
            QTest::addRow("%s, categories", name)
                << engine << 0 << "Обувь"
                << "Ботинки"
                << QStringList{"Ботинки|Зимняя|Заря|Россия", "Одежда|Летняя|Заря|Китай", "Ботинки|Летняя|Восток|Россия"}
                << headers;
            QTest::addRow("%s, sections", name)
                << engine << 1 << "Летняя"
                << "Весенняя"
                << QStringList{"Обувь|Зимняя|Заря|Россия", "Одежда|Весенняя|Заря|Китай", "Обувь|Весенняя|Восток|Россия"}
                << headers;
            QTest::addRow("%s, makers", name)
                << engine << 2 << "Заря"
                << "Рассвет"
                << QStringList{"Обувь|Зимняя|Рассвет|Россия", "Одежда|Летняя|Рассвет|Китай", "Обувь|Летняя|Восток|Россия"}
                << headers;
            QTest::addRow("%s, countries", name)
                << engine << 3 << "Россия"
                << "РФ" << QStringList{"Обувь|Зимняя|Заря|РФ", "Одежда|Летняя|Заря|Китай", "Обувь|Летняя|Восток|РФ"} << headers;
            // A party gets the new name as a sender and as a recipient, whichever list it was renamed from.
            for (int page : {4, 5})
                QTest::addRow("%s, %s", name, page == 4 ? "senders" : "recipients")
                    << engine << page << "Альфа"
                    << "ООО \"Альфа\"" << stock << QStringList{"ООО \"Альфа\"|Склад", "Склад|ООО \"Альфа\"", "Бета|Гамма"};
        }
    }
    void eachListRenamesItsValueThroughoutItsTable()
    {
        QFETCH(Engine, engine);
        QFETCH(int, page);
        QFETCH(QString, oldValue);
        QFETCH(QString, newValue);
        QFETCH(QStringList, stock);
        QFETCH(QStringList, headers);
        EngineTables tables(engine, server.get());
        // The expected rows take the first, sixth, eighth and ninth arguments of these calls.
        tables.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10, QStringLiteral("2004-01-26"),
                        QStringLiteral("Зимняя"), QString(), QStringLiteral("Заря"), QStringLiteral("Россия"));
        tables.addStock(QStringLiteral("Одежда"), QStringLiteral("Куртка"), 1, 90, QStringLiteral("2004-01-26"),
                        QStringLiteral("Летняя"), QString(), QStringLiteral("Заря"), QStringLiteral("Китай"));
        tables.addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 3, 50, QStringLiteral("2004-01-26"),
                        QStringLiteral("Летняя"), QString(), QStringLiteral("Восток"), QStringLiteral("Россия"));
        const int header =
            tables.addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Альфа"), QStringLiteral("Склад"), 1);
        tables.addHeader(QStringLiteral("2004-01-27 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Альфа"), 1);
        tables.addHeader(QStringLiteral("2004-01-28 10:00:00"), QStringLiteral("Бета"), QStringLiteral("Гамма"), 1);
        // Repeats the category and name of the first stock record, so the category rename has an
        // invoice line it must not touch.
        tables.addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 10);
        // Sets the stored day three days back, so that finding today's date at the end proves that
        // the rename wrote it.
        if (tables.isServer())
            tables.exec(QStringLiteral("UPDATE ZarvoStockChanged SET Changed = CURRENT_DATE - 3"));

        Database database;
        tables.connect(database);
        // The lists use the connection and the rename uses all three, so they are declared in this
        // order and destroyed in reverse.
        StockLists stockLists(database);
        InvoiceLists invoiceLists(database);
        ReferenceListRename rename(database, stockLists, invoiceLists);
        // A storage error arrives as an exception, which is turned into a test failure with its
        // message.
        try {
            openLists(stockLists, invoiceLists);
            RecordSet &list = rename.listOfPage(page);
            // Moves to the second row, as staying on the first could not be told from a list that
            // jumped back to its start.
            QVERIFY(list.moveTo(1));
            rename.run(page, oldValue, newValue);
            QCOMPARE(rowsOf(database, QStringLiteral("Name, Podgroup, Firma, Strana"), QStringLiteral("ZarvoBase"),
                            QStringLiteral("ID")),
                     stock);
            QCOMPARE(rowsOf(database, QStringLiteral("Sender, Recipien"), QStringLiteral("Invoice1"), QStringLiteral("Code")),
                     headers);
            // The invoice lines keep the old value; the list shows the new one, on the row it stood on.
            QCOMPARE(rowsOf(database, QStringLiteral("Name, Grup"), QStringLiteral("Invoice2"), QStringLiteral("ID")),
                     QStringList{QStringLiteral("Обувь|Сапоги")});
            QCOMPARE(list.currentRow(), 1);
            // Column 0 holds the list's value. The new one must be there and the old one gone, so
            // adding without removing would fail.
            QStringList listed;
            for (int row = 0; row < list.rowCount(); ++row)
                listed << list.valueAt(row, 0).toString();
            QVERIFY2(listed.contains(newValue) && !listed.contains(oldValue), qPrintable(listed.join(',')));
            // A second rename finds nothing left with the old value.
            rename.run(page, oldValue, newValue);
            QCOMPARE(rowsOf(database, QStringLiteral("Name, Podgroup, Firma, Strana"), QStringLiteral("ZarvoBase"),
                            QStringLiteral("ID")),
                     stock);
        } catch (const Failure &failure) {
            QFAIL(qPrintable(failure.message()));
        }
        // On a server a rename of stock values stamps the day of the stock table's last change.
        if (tables.isServer())
            QCOMPARE(tables.scalar(QStringLiteral("SELECT Changed = CURRENT_DATE FROM ZarvoStockChanged")).toBool(), page < 4);
    }
};

QTEST_GUILESS_MAIN(ReferenceListRenameTest)
#include "tst_referencelistrename.moc"
