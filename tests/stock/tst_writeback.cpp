/*
 * Runs the current-record write-back once per engine row against a table of two stock records, and
 * reads the results back through a separate select. Each record is flattened to one line of text,
 * so a single comparison covers all nine columns, both those that must change and those that must
 * not. The write-back's return value is checked too: 1 for a record that exists, 0 for one that
 * doesn't.
 */
#include "EngineTables.h"
#include "stock/CurrentRecordRules.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/Statement.h"

#include <QtTest>

#include <memory>

namespace {

// Every stored field of one stock record as text ("<null>" for no value), numbers to the last digit.
QString stored(const Database &database, int id)
{
    Statement select(
        database,
        QStringLiteral("SELECT Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data FROM ZarvoBase WHERE ID=:ID"));
    // With no row the result has no separators, so it can't be mistaken for nine joined values.
    if (!select.bind(QStringLiteral("ID"), id).run())
        return QStringLiteral("<none>");
    QStringList values;
    for (int column = 0; column < 9; ++column) {
        const QVariant value = select.value(column);
        // Columns 6 and 7 are Kol and Price. Seventeen significant digits tell any two doubles
        // apart, so a price left at 99.123456 would not pass for 99.1235.
        values << (value.isNull()               ? QStringLiteral("<null>")
                   : column == 6 || column == 7 ? QString::number(value.toDouble(), 'g', 17)
                                                : value.toString());
    }
    return values.join(QLatin1Char('|'));
}

} // namespace

// The write-back of the current-record panel on both engines.
class WriteBackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;

private slots:
    // Started once and lent to the tables of each data row as a plain pointer; this object keeps
    // ownership.
    void initTestCase() { server = std::make_unique<PostgresServer>(); }

    void writesTheTextsAndThePriceOfExactlyTheRecord_data() { EngineTables::addEngineRows(); }
    void writesTheTextsAndThePriceOfExactlyTheRecord()
    {
        QFETCH(Engine, engine);
        EngineTables tables(engine, server.get());
        // Shares Name, Firma and Strana with the record edited below, so an update matching on
        // those texts instead of the ID would change it too.
        const int other =
            tables.addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 3, 50, QStringLiteral("2004-01-20"),
                            QStringLiteral("Летняя"), QStringLiteral("А-2"), QStringLiteral("Заря"), QStringLiteral("Россия"));
        const int id =
            tables.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10, QStringLiteral("2003-05-05"),
                            QStringLiteral("Зимняя"), QStringLiteral("А-1"), QStringLiteral("Заря"), QStringLiteral("Россия"));
        Database database;
        tables.connect(database);
        try {
            const QString otherBefore = stored(database, other);
            CurrentRecordRules::WriteBack values;
            // In the order of the first six columns that stored() selects, Name to Strana; the
            // null third text is Podgroup.
            values.goods = {QStringLiteral("Ботинки"), QStringLiteral("Сапоги «Зима»"), QString(),
                            QStringLiteral("Б-1"),     QStringLiteral("Восток"),        QStringLiteral("Китай")};
            values.price = 99.123456;
            QCOMPARE(CurrentRecordRules::writeBack(database, id, values), 1);
            // The price as currency, four places; an emptied editor as an empty text; Kol and Data as they were.
            QCOMPARE(
                stored(database, id),
                QStringLiteral("Ботинки|Сапоги «Зима»||Б-1|Восток|Китай|2|%1|2003-05-05").arg(QString::number(99.1235, 'g', 17)));
            // Both IDs being positive, their sum plus one exceeds either: 1 and 2 give 4.
            QCOMPARE(stored(database, other), otherBefore);
            // A record no longer in the table: nothing is written.
            QCOMPARE(CurrentRecordRules::writeBack(database, id + other + 1, values), 0);
            QCOMPARE(tables.scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 2);
        } catch (const Failure &failure) {
            QFAIL(qPrintable(failure.message()));
        }
    }
};

QTEST_GUILESS_MAIN(WriteBackTest)
#include "tst_writeback.moc"
