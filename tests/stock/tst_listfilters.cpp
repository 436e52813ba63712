/*
 * Checks how the texts of filter cells, and the day of the date dialog, become a filter on the
 * stock list. Each test gets fresh record sets over three goods, sets a filter built by
 * ListFilters, refreshes the list and compares the row count, in the cell tests also the sum of
 * Summa. A cell that cannot be read as a number or a date must throw a Failure that names its
 * column.
 */
#include "OpenedRecordSets.h"
#include "stock/ListFilters.h"
#include "storage/Failure.h"

#include <QtTest>

#include <functional>
#include <memory>

using Cell = ListFilters::Cell;
using Kind = FilterEntry::Kind;

class ListFiltersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<OpenedRecordSets> opened;
    // Usable only between init and cleanup, as opened owns the sets and is empty outside them.
    ProgramLists &sets() const { return opened->sets; }

private slots:
    void init()
    {
        opened = std::make_unique<OpenedRecordSets>([](TestProgramFolder &folder) {
            // The amounts are 0 × 10, 2 × 15.5 and 3 × 10, so Summa adds up to 61. The category is
            // found in the field Name and the goods' own name in Grup.
            folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги 'Зима'"), 0, 10, QStringLiteral("2004-01-26"));
            folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли 100%"), 2, 15.5, QStringLiteral("2004-01-27"));
            folder.addStock(QStringLiteral("Одежда"), QStringLiteral("Туфли 1000"), 3, 10, QStringLiteral("2004-01-26"));
        });
    }
    void cleanup() { opened.reset(); }

    void stockCells_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total");
        // The field name doubles as the column title here, since the title matters only in refusal
        // messages.
        const auto cell = [](const char *field, Kind kind, const QString &text) {
            return Cell{QString::fromLatin1(field), QString::fromLatin1(field), kind, text};
        };
        QTest::newRow("all empty") << QList<Cell>{cell("Grup", Kind::Text, QString())} << 3 << 61.0;
        QTest::newRow("apostrophe") << QList<Cell>{cell("Grup", Kind::Text, QStringLiteral("'Зима'"))} << 1 << 0.0;
        // Read as a wildcard, the percent sign would also let "Туфли 1000" through and give 2 rows
        // and 61.
        QTest::newRow("percent is itself") << QList<Cell>{cell("Grup", Kind::Text, QStringLiteral("100%"))} << 1 << 31.0;
        QTest::newRow("picked category and number")
            << QList<Cell>{cell("Name", Kind::List, QStringLiteral("Обувь")), cell("Kol", Kind::Number, QStringLiteral("2"))} << 1
            << 31.0;
        QTest::newRow("price with comma") << QList<Cell>{cell("Price", Kind::Number, QStringLiteral("15,5"))} << 1 << 31.0;
        QTest::newRow("date") << QList<Cell>{cell("Data", Kind::Date, QStringLiteral("26.01.2004"))} << 2 << 30.0;
    }
    void stockCells()
    {
        QFETCH(QList<Cell>, cells);
        QFETCH(int, rows);
        QFETCH(double, total);
        sets().stock.list.setFilter(ListFilters::fromCells(cells));
        sets().stock.list.refresh();
        QCOMPARE(sets().stock.list.rowCount(), rows);
        QCOMPARE(sets().stock.list.sum(QStringLiteral("Summa")), total);
    }

    void unreadableNumberOrDateNamesTheColumn()
    {
        QVERIFY_THROWS_EXCEPTION(Failure, ListFilters::fromCells({{QStringLiteral("Kol"), QStringLiteral("Кол-во"), Kind::Number,
                                                                   QStringLiteral("много")}}));
        // The macro above checks only the type of the exception; the message needs a handler of
        // its own.
        try {
            ListFilters::fromCells({{QStringLiteral("Data"), QStringLiteral("Дата"), Kind::Date, QStringLiteral("вчера")}});
            QFAIL("a text that is no date must be refused");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QStringLiteral("«Дата»")));
        }
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
        // The last one is written like a number but lies beyond the range of a double.
        for (const char *typed : {"nan", "NaN", "inf", "-inf", "+INF", "Infinity", "1e999"})
            QTest::newRow(typed) << QString::fromLatin1(typed);
    }
    void nonFiniteNumbersAreRefused()
    {
        // Refused with the message a cell gives for any text that is no number.
        QFETCH(QString, typed);
        const auto refusal = [](const std::function<void()> &read) {
            try {
                read();
            } catch (const Failure &failure) {
                return failure.message();
            }
            // Nothing was thrown: the empty text differs from the expected message, so the
            // comparison fails.
            return QString();
        };
        QCOMPARE(refusal([&] {
                     ListFilters::fromCells({{QStringLiteral("Price"), QStringLiteral("Цена за ед."), Kind::Number, typed}});
                 }),
                 QStringLiteral("В фильтре столбца «Цена за ед.» должно стоять число, а не «%1».").arg(typed));
    }

    void dateDialogDays()
    {
        sets().stock.list.setFilter(ListFilters::stockDay(QDate(2004, 1, 26)));
        sets().stock.list.refresh();
        QCOMPARE(sets().stock.list.rowCount(), 2);
    }
};

QTEST_MAIN(ListFiltersTest)
#include "tst_listfilters.moc"
