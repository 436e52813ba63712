/*
 * Checks the invoices and goods that PeriodSelection picks for a period, against real tables
 * filled with four invoices. Each case that needs data calls opened(), which builds the tables on
 * the engine of the current global row. selectInvoices() then fills the scratch record set
 * reports.period, and selectGoods() turns that same set from invoices into their lines, so it has
 * to run second. The report header lines are checked without tables.
 */
#include "OpenedRecordSets.h"
#include "reports/PeriodSelection.h"
#include "storage/Failure.h"

#include <QTest>

#include <memory>

namespace {
// Four invoices around the day 10.03.2004, each with one line named after it.
void fillInvoices(const EngineTables &tables)
{
    // The times sit on the edges of the day: one second before it starts, its last full minute,
    // the midnight that ends it and one second past that midnight. Sender and recipient vary so
    // that either name alone drops a different invoice of 11.03.
    const struct {
        const char *postedAt, *sender, *recipient, *line;
    } invoices[] = {
        {"2004-03-09 23:59:59", "Склад", "Магазин", "накануне"},
        {"2004-03-10 23:59:00", "Склад", "Магазин", "в 23:59"},
        {"2004-03-11 00:00:00", "База", "Магазин", "в полночь после"},
        {"2004-03-11 00:00:01", "Склад", "Киоск", "на другой день"},
    };
    for (const auto &invoice : invoices) {
        // The amount of 10 equals the one line of 1 × 10 added below under the returned code.
        const int code = tables.addHeader(QString::fromUtf8(invoice.postedAt), QString::fromUtf8(invoice.sender),
                                          QString::fromUtf8(invoice.recipient), 10);
        tables.addLine(code, QString::fromUtf8(invoice.line), QStringLiteral("Чай"), 1, 10);
    }
}

QStringList column(const RecordSet &set, const QString &field)
{
    QStringList values;
    for (int row = 0; row < set.rowCount(); ++row)
        values << set.valueAt(row, field).toString();
    // Sorting makes the comparison independent of row order. Dates written year first sort by time
    // even as text.
    values.sort();
    return values;
}
} // namespace

// The selections of the period reports, on the table files and on a server alike.
class PeriodSelectionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PostgresServer> m_server;

    // The invoices on the engine of the case, opened as at start-up.
    std::unique_ptr<OpenedEngineRecordSets> opened()
    {
        // The engine comes from the global rows that initTestCase_data() adds, so this works only
        // inside a running test.
        QFETCH_GLOBAL(Engine, engine);
        // The server is made when a case first needs it and kept in the member for later cases, so
        // it is not set up again for each one. Cases on the table files do not create it.
        if (engine == Engine::Server && !m_server)
            m_server = std::make_unique<PostgresServer>();
        return std::make_unique<OpenedEngineRecordSets>(engine, m_server.get(), fillInvoices);
    }

private slots:
    // Every case runs on both engines.
    void initTestCase_data() { EngineTables::addEngineRows(); }

    void selectsInvoicesOfThePeriod_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("dates");
        const QString day = QStringLiteral("10.03.2004");
        // Start and end are both 10.03, yet 2004-03-11 00:00:00 belongs to the result and 00:00:01
        // does not: the upper bound is the midnight after the end day, itself included.
        QTest::newRow("one day includes 23:59 and the midnight after")
            << day << day << QString() << QString()
            << QStringList{QStringLiteral("2004-03-10 23:59:00"), QStringLiteral("2004-03-11 00:00:00")};
        // A start after the end is no error; it gives an empty list.
        QTest::newRow("reversed period") << QStringLiteral("12.03.2004") << day << QString() << QString() << QStringList{};
        // The end on 11.03 brings in both invoices of that day, and the sender then drops the one
        // at midnight, which is from "База".
        QTest::newRow("sender only") << day << QStringLiteral("11.03.2004") << QStringLiteral("Склад") << QString()
                                     << QStringList{QStringLiteral("2004-03-10 23:59:00"), QStringLiteral("2004-03-11 00:00:01")};
        // Here the recipient drops the invoice at 00:00:01, which went to "Киоск".
        QTest::newRow("recipient only") << day << QStringLiteral("11.03.2004") << QString() << QStringLiteral("Магазин")
                                        << QStringList{QStringLiteral("2004-03-10 23:59:00"),
                                                       QStringLiteral("2004-03-11 00:00:00")};
        QTest::newRow("both") << day << QStringLiteral("11.03.2004") << QStringLiteral("Склад") << QStringLiteral("Магазин")
                              << QStringList{QStringLiteral("2004-03-10 23:59:00")};
        // Names are matched with their blanks, not trimmed, so "Склад " differs from "Склад".
        QTest::newRow("sender with a trailing blank matches nothing")
            << day << day << QStringLiteral("Склад ") << QString() << QStringList{};
        // An empty name leaves the condition out, but a single blank is a name to match, and no
        // invoice has it.
        QTest::newRow("a blank sender is given") << day << day << QStringLiteral(" ") << QString() << QStringList{};
    }
    void selectsInvoicesOfThePeriod()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QStringList, dates);
        const auto tables = opened();
        PeriodSelection::selectInvoices(tables->sets.reports.period, {start, end, sender, recipient});
        QCOMPARE(column(tables->sets.reports.period, QStringLiteral("Chislo")), dates);
    }

    void recipientAloneIsTheThirdParameter()
    {
        const auto tables = opened();
        RecordSet &scratch = tables->sets.reports.period;
        PeriodSelection::selectInvoices(
            scratch, {QStringLiteral("10.03.2004"), QStringLiteral("10.03.2004"), {}, QStringLiteral("Магазин")});
        // Parameters are numbered by the conditions present: without a sender the recipient moves
        // up to D3, and no D4 may remain in the statement.
        QVERIFY(scratch.statement().contains(QStringLiteral("Recipien=:D3")));
        QCOMPARE(scratch.parameter(QStringLiteral("D3")).toString(), QStringLiteral("Магазин"));
        QVERIFY(!scratch.statement().contains(QStringLiteral(":D4")));
    }

    void unreadableDatesFail_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::newRow("empty start") << QString() << QStringLiteral("10.03.2004");
        QTest::newRow("empty end") << QStringLiteral("10.03.2004") << QString();
        QTest::newRow("no date") << QStringLiteral("завтра") << QStringLiteral("10.03.2004");
        // Well formed, but February has no such day, so checking the pattern alone would not be
        // enough.
        QTest::newRow("no such day") << QStringLiteral("31.02.2004") << QStringLiteral("10.03.2004");
        QTest::newRow("with a time") << QStringLiteral("10.03.2004 12:00") << QStringLiteral("10.03.2004");
    }
    void unreadableDatesFail()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        const auto tables = opened();
        try {
            PeriodSelection::selectInvoices(tables->sets.reports.period, {start, end, {}, {}});
            // QFAIL returns from the test, so the check after the catch is reached only once a
            // Failure was caught.
            QFAIL("the period was read");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), QStringLiteral("Укажите правильно даты!"));
        }
        // A refused period must not leave the scratch set open.
        QVERIFY(!tables->sets.reports.period.isOpen());
    }

    void goodsAreTheLinesOfThePeriodsInvoices()
    {
        const auto tables = opened();
        RecordSet &scratch = tables->sets.reports.period;
        PeriodSelection::selectInvoices(scratch, {QStringLiteral("10.03.2004"), QStringLiteral("10.03.2004"), {}, {}});
        // Works from the invoices the call above left in the set and replaces them with their
        // lines, so the order of the two calls matters.
        PeriodSelection::selectGoods(scratch);
        QCOMPARE(column(scratch, QStringLiteral("Name")),
                 (QStringList{QStringLiteral("в 23:59"), QStringLiteral("в полночь после")}));
        QVERIFY(scratch.fieldIndex(QStringLiteral("Sootv")) >= 0);
    }

    void goodsOfAnEmptyPeriodLeaveTheHeaders()
    {
        const auto tables = opened();
        RecordSet &scratch = tables->sets.reports.period;
        PeriodSelection::selectInvoices(scratch, {QStringLiteral("01.01.2005"), QStringLiteral("01.01.2005"), {}, {}});
        // The period lies after all four invoices. With no invoice to take lines from,
        // selectGoods() is expected to leave the statement as it was and the set open with no
        // rows.
        const QString headers = scratch.statement();
        PeriodSelection::selectGoods(scratch);
        QCOMPARE(scratch.statement(), headers);
        QVERIFY(scratch.isOpen());
        QCOMPARE(scratch.rowCount(), 0);
    }

    void headerLines_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("lines");
        // The report travels through the data table as an int, which needs no metatype of its own;
        // the test casts it back.
        const auto invoices = int(PeriodSelection::Report::Invoices);
        const auto goods = int(PeriodSelection::Report::Goods);
        const QString from = QStringLiteral(" с 01.03.2004 по 10.03.2004");
        QTest::newRow("invoices") << invoices << QString() << QString() << QStringList{"Список накладных" + from};
        QTest::newRow("invoices, both") << invoices << QStringLiteral("Склад") << QStringLiteral("Киоск")
                                        << QStringList{"Список накладных" + from, QStringLiteral("Отправитель: Склад"),
                                                       QStringLiteral("Получатель: Киоск")};
        QTest::newRow("goods") << goods << QString() << QString()
                               << QStringList{"Список принятого или отпущенного товара" + from};
        // Naming a party changes the title as well: the long wording for goods received or
        // released gives way to "Список товара".
        QTest::newRow("goods, recipient") << goods << QString() << QStringLiteral("Киоск")
                                          << QStringList{"Список товара" + from, QStringLiteral("Получатель: Киоск")};
    }
    void headerLines()
    {
        QFETCH(int, report);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QStringList, lines);
        const PeriodChoice choice{QStringLiteral("01.03.2004"), QStringLiteral("10.03.2004"), sender, recipient};
        QCOMPARE(PeriodSelection::headerLines(PeriodSelection::Report(report), choice), lines);
    }
};

QTEST_GUILESS_MAIN(PeriodSelectionTest)
#include "tst_periodselection.moc"
