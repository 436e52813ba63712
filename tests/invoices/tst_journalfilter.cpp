/*
 * Checks the journal's filters without a window: a filter is built from a day or from five cell
 * texts, set on the journal's record set, and judged by how many of five known invoices remain
 * after a refresh. The other cases pass texts that cannot be read as a number, sum or date and
 * expect a Failure instead of a filter. Cases that count rows open their own record sets, so no
 * filter carries over from one data row to the next.
 */
#include "OpenedRecordSets.h"
#include "invoices/JournalFilter.h"
#include "stock/ListFilters.h"
#include "storage/Failure.h"

#include <QtTest>

namespace {
// Invoices around midnight and one second apart, with quotes and apostrophes in the names.
void addHeaders(TestProgramFolder &folder)
{
    // The cases rely on this order: number 2 means the second invoice, of 14:30:00 on the 26th.
    folder.addHeader(QStringLiteral("2004-01-26 00:00:00"), QStringLiteral("ООО \"Ромашка\""), QStringLiteral("Склад"), 10);
    folder.addHeader(QStringLiteral("2004-01-26 14:30:00"), QStringLiteral("O'Brien"), QStringLiteral("Склад"), 130.5);
    // Lies on the closing edge of the one-second span that begins at 14:30:00.
    folder.addHeader(QStringLiteral("2004-01-26 14:30:01"), QStringLiteral("O'Brien"), QStringLiteral("Магазин"), 1);
    folder.addHeader(QStringLiteral("2004-01-27 00:00:00"), QStringLiteral("Б"), QStringLiteral("Магазин"), 1);
    // The first invoice outside the 26th, one second past the edge that still counts.
    folder.addHeader(QStringLiteral("2004-01-27 00:00:01"), QStringLiteral("Б"), QStringLiteral("Магазин"), 1);
}
} // namespace

// The filters of the invoice journal over real invoice headers.
class JournalFilterTest : public QObject {
    Q_OBJECT

private slots:
    void dateDialogDay()
    {
        // The journal's day runs up to and including the first instant of the next day.
        OpenedRecordSets tables(addHeaders);
        // Four of the five remain: midnight of the 27th is in, 00:00:01 is out. The count is read
        // after refresh(), once the rows have been fetched under the new filter.
        tables.sets.invoices.journal.setFilter(ListFilters::journalDay(QDate(2004, 1, 26)));
        tables.sets.invoices.journal.refresh();
        QCOMPARE(tables.sets.invoices.journal.rowCount(), 4);
    }

    void nonFiniteSumsAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // The last text is written like an ordinary number but is too large for a double, so it
        // has to be refused along with the spelled-out words.
        for (const char *typed : {"nan", "NaN", "inf", "-inf", "+INF", "Infinity", "1e999"})
            QTest::newRow(typed) << QString::fromLatin1(typed);
    }
    void nonFiniteSumsAreRefused()
    {
        // Refused with the message the cell gives for any text that is no sum.
        QFETCH(QString, typed);
        try {
            // The texts go in the order number, sender, recipient, sum, date. The other four are
            // empty, so a refusal can come from the sum alone.
            JournalFilter::build({QString(), QString(), QString(), typed, QString()});
            QFAIL("a sum that is no finite number must be refused");
        } catch (const Failure &failure) {
            // The message repeats the text as typed, keeping its case and sign.
            QCOMPARE(failure.message(), QStringLiteral("«%1» не является суммой.").arg(typed));
        }
    }

    void journalCells_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("chislo");
        QTest::addColumn<int>("rows");
        // Empty cells set no condition, so the five invoices stay.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "" << 5;
        QTest::newRow("recipient alone") << ""
                                         << ""
                                         << "Магазин"
                                         << ""
                                         << "" << 3;
        // The apostrophe has to arrive as part of the name; in a quoted SQL text it would
        // otherwise end the string early.
        QTest::newRow("sender with apostrophe") << ""
                                                << "O'Brien"
                                                << ""
                                                << ""
                                                << "" << 2;
        QTest::newRow("sender with quotes") << ""
                                            << "ООО \"Ромашка\""
                                            << ""
                                            << ""
                                            << "" << 1;
        // Filled cells must hold together: the day alone leaves four invoices, and the number
        // narrows them to one.
        QTest::newRow("number and day") << "2"
                                        << ""
                                        << ""
                                        << ""
                                        << "26.01.2004" << 1;
        // Number 2 exists, but it is dated the 26th, so nothing meets both conditions.
        QTest::newRow("number on another day") << "2"
                                               << ""
                                               << ""
                                               << ""
                                               << "27.01.2004" << 0;
        // The same span as the date dialog gives, from 00:00:00 on the 26th through 00:00:00 on
        // the 27th.
        QTest::newRow("day without time") << ""
                                          << ""
                                          << ""
                                          << ""
                                          << "26.01.2004" << 4;
        // A typed time narrows the span to one second with both ends included, so 14:30:00 and
        // 14:30:01 are found.
        QTest::newRow("time of day: one second") << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "26.01.2004 14:30:00" << 2;
        QTest::newRow("operator ignored") << ""
                                          << ""
                                          << ""
                                          << ""
                                          << ">=27.01.2004" << 2;
        // The comma is read as the decimal mark and matches the stored 130.5.
        QTest::newRow("sum with comma") << ""
                                        << ""
                                        << ""
                                        << "130,5"
                                        << "" << 1;
    }
    void journalCells()
    {
        QFETCH(QString, code);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, summa);
        QFETCH(QString, chislo);
        QFETCH(int, rows);
        OpenedRecordSets tables(addHeaders);
        tables.sets.invoices.journal.setFilter(JournalFilter::build({code, sender, recipient, summa, chislo}));
        tables.sets.invoices.journal.refresh();
        QCOMPARE(tables.sets.invoices.journal.rowCount(), rows);
    }

    // One cell is unreadable in each row, so the exception can be traced to that cell.
    void unreadableJournalCells_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("chislo");
        QTest::newRow("number not a number") << "пять"
                                             << ""
                                             << "";
        QTest::newRow("sum not a number") << ""
                                          << "много"
                                          << "";
        // The text has the shape of a date, but there is no month 13.
        QTest::newRow("date not a date") << ""
                                         << ""
                                         << "26.13.2004";
    }
    void unreadableJournalCells()
    {
        QFETCH(QString, code);
        QFETCH(QString, summa);
        QFETCH(QString, chislo);
        QVERIFY_THROWS_EXCEPTION(Failure, JournalFilter::build({code, QString(), QString(), summa, chislo}));
        // An empty date counts as readable, so the rows with a bad number or sum expect true here
        // although build() throws. The row with the bad date expects false, which lets a caller
        // tell a date problem from the others before building.
        QCOMPARE(JournalFilter::isReadableDate(chislo), chislo.isEmpty());
    }
};

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(JournalFilterTest)
#include "tst_journalfilter.moc"
