#include "TestProgramFolder.h"
#include "invoices/JournalFilter.h"
#include "stock/ListFilters.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/RecordSets.h"

#include <QtTest>

#include <functional>
#include <memory>

using Cell = ListFilters::Cell;

class ListFiltersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    std::unique_ptr<Database> database;
    std::unique_ptr<RecordSets> sets;

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги 'Зима'"), 0, 10, QStringLiteral("2004-01-26"));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли 100%"), 2, 15.5, QStringLiteral("2004-01-27"));
        folder->addStock(QStringLiteral("Одежда"), QStringLiteral("Туфли 1000"), 3, 10, QStringLiteral("2004-01-26"));
        folder->addHeader(QStringLiteral("2004-01-26 00:00:00"), QStringLiteral("ООО \"Ромашка\""), QStringLiteral("Склад"), 10);
        folder->addHeader(QStringLiteral("2004-01-26 14:30:00"), QStringLiteral("O'Brien"), QStringLiteral("Склад"), 130.5);
        folder->addHeader(QStringLiteral("2004-01-26 14:30:01"), QStringLiteral("O'Brien"), QStringLiteral("Магазин"), 1);
        folder->addHeader(QStringLiteral("2004-01-27 00:00:00"), QStringLiteral("Б"), QStringLiteral("Магазин"), 1);
        folder->addHeader(QStringLiteral("2004-01-27 00:00:01"), QStringLiteral("Б"), QStringLiteral("Магазин"), 1);
        database = std::make_unique<Database>();
        database->connect(folder->places());
        sets = std::make_unique<RecordSets>(*database);
        sets->openAtStartUp();
    }
    void cleanup()
    {
        sets.reset();
        database.reset();
        folder.reset();
    }

    void stockCells_data()
    {
        QTest::addColumn<QList<Cell>>("cells");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("total");
        const auto cell = [](const char *field, Cell::Kind kind, const QString &text) {
            return Cell{QString::fromLatin1(field), QString::fromLatin1(field), kind, text};
        };
        QTest::newRow("all empty") << QList<Cell>{cell("Grup", Cell::Kind::Text, QString())} << 3 << 61.0;
        QTest::newRow("apostrophe") << QList<Cell>{cell("Grup", Cell::Kind::Text, QStringLiteral("'Зима'"))} << 1 << 0.0;
        QTest::newRow("percent is itself") << QList<Cell>{cell("Grup", Cell::Kind::Text, QStringLiteral("100%"))} << 1 << 31.0;
        QTest::newRow("picked category and number")
            << QList<Cell>{cell("Name", Cell::Kind::List, QStringLiteral("Обувь")), cell("Kol", Cell::Kind::Number, QStringLiteral("2"))}
            << 1 << 31.0;
        QTest::newRow("price with comma") << QList<Cell>{cell("Price", Cell::Kind::Number, QStringLiteral("15,5"))} << 1 << 31.0;
        QTest::newRow("date") << QList<Cell>{cell("Data", Cell::Kind::Date, QStringLiteral("26.01.2004"))} << 2 << 30.0;
    }
    void stockCells()
    {
        QFETCH(QList<Cell>, cells);
        QFETCH(int, rows);
        QFETCH(double, total);
        sets->Query1.setFilter(ListFilters::fromCells(cells));
        sets->Query1.refresh();
        QCOMPARE(sets->Query1.rowCount(), rows);
        QCOMPARE(sets->Query1.sum(QStringLiteral("Summa")), total);
    }

    void unreadableNumberOrDateNamesTheColumn()
    {
        QVERIFY_THROWS_EXCEPTION(Failure, ListFilters::fromCells({{QStringLiteral("Kol"), QStringLiteral("Кол-во"), Cell::Kind::Number, QStringLiteral("много")}}));
        try {
            ListFilters::fromCells({{QStringLiteral("Data"), QStringLiteral("Дата"), Cell::Kind::Date, QStringLiteral("вчера")}});
            QFAIL("a text that is no date must be refused");
        } catch (const Failure &failure) {
            QVERIFY(failure.message().contains(QStringLiteral("«Дата»")));
        }
    }

    void nonFiniteNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("typed");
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
            return QString();
        };
        QCOMPARE(refusal([&] { ListFilters::fromCells({{QStringLiteral("Price"), QStringLiteral("Цена за ед."), Cell::Kind::Number, typed}}); }),
                 QStringLiteral("В фильтре столбца «Цена за ед.» должно стоять число, а не «%1».").arg(typed));
        QCOMPARE(refusal([&] { JournalFilter::build({QString(), QString(), QString(), typed, QString()}); }),
                 QStringLiteral("«%1» не является суммой.").arg(typed));
    }

    void dateDialogDays()
    {
        sets->Query1.setFilter(ListFilters::stockDay(QDate(2004, 1, 26)));
        sets->Query1.refresh();
        QCOMPARE(sets->Query1.rowCount(), 2);
        // The journal's day runs up to and including the first instant of the next day.
        sets->Query4.setFilter(ListFilters::journalDay(QDate(2004, 1, 26)));
        sets->Query4.refresh();
        QCOMPARE(sets->Query4.rowCount(), 4);
    }

    void journalCells_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("chislo");
        QTest::addColumn<int>("rows");
        QTest::newRow("all empty") << "" << "" << "" << "" << "" << 5;
        QTest::newRow("recipient alone") << "" << "" << "Магазин" << "" << "" << 3;
        QTest::newRow("sender with apostrophe") << "" << "O'Brien" << "" << "" << "" << 2;
        QTest::newRow("sender with quotes") << "" << "ООО \"Ромашка\"" << "" << "" << "" << 1;
        QTest::newRow("number and day") << "2" << "" << "" << "" << "26.01.2004" << 1;
        QTest::newRow("number on another day") << "2" << "" << "" << "" << "27.01.2004" << 0;
        QTest::newRow("day without time") << "" << "" << "" << "" << "26.01.2004" << 4;
        QTest::newRow("time of day: one second") << "" << "" << "" << "" << "26.01.2004 14:30:00" << 2;
        QTest::newRow("operator ignored") << "" << "" << "" << "" << ">=27.01.2004" << 2;
        QTest::newRow("sum with comma") << "" << "" << "" << "130,5" << "" << 1;
    }
    void journalCells()
    {
        QFETCH(QString, code);
        QFETCH(QString, sender);
        QFETCH(QString, recipient);
        QFETCH(QString, summa);
        QFETCH(QString, chislo);
        QFETCH(int, rows);
        sets->Query4.setFilter(JournalFilter::build({code, sender, recipient, summa, chislo}));
        sets->Query4.refresh();
        QCOMPARE(sets->Query4.rowCount(), rows);
    }

    void unreadableJournalCells_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("summa");
        QTest::addColumn<QString>("chislo");
        QTest::newRow("number not a number") << "пять" << "" << "";
        QTest::newRow("sum not a number") << "" << "много" << "";
        QTest::newRow("date not a date") << "" << "" << "26.13.2004";
    }
    void unreadableJournalCells()
    {
        QFETCH(QString, code);
        QFETCH(QString, summa);
        QFETCH(QString, chislo);
        QVERIFY_THROWS_EXCEPTION(Failure, JournalFilter::build({code, QString(), QString(), summa, chislo}));
        QCOMPARE(JournalFilter::isReadableDate(chislo), chislo.isEmpty());
    }
};

QTEST_MAIN(ListFiltersTest)
#include "tst_listfilters.moc"
