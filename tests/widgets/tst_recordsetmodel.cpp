/*
 * Runs the record set and its item model over a real database in a program folder made anew for
 * each test. Rows are put straight into the table, the stock list from ProgramLists opens them,
 * and RecordSetModel turns them into the cells of a grid. For a search the model translates the
 * text into cells that would show it, and the record set looks for these in its current order and
 * filter. The forms given to the fields therefore decide both what is shown and what is found.
 */
#include "ProgramLists.h"
#include "TestProgramFolder.h"
#include "gui/widgets/GridRoles.h"
#include "gui/widgets/RecordSetModel.h"
#include "storage/Database.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The item model that shows a record set in a grid, checked as a model by Qt's own tester over
// real table files, and the search it hands to the record set.
class RecordSetModelTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    // A member, because connect() gets it by reference. It is declared before the database and so
    // is destroyed after it.
    std::unique_ptr<Places> places;
    std::unique_ptr<Database> database;

    // Adds the rows in one statement that counts from 1 to the number asked for, which keeps
    // 100,000 rows practical. Row i is named "Товар i", so a row's text tells its place. A second
    // call adds to the rows already there and counts from 1 again.
    void fillStock(int records)
    {
        // The recursion yields its first row before it tests the limit, so a count of 0 would
        // still insert one record.
        if (records == 0)
            return;
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                    "INSERT INTO ZarvoBase (Name, Grup, Podgroup, Artikul, Firma, Strana, Kol, Price, Data) "
                                    "SELECT 'Категория ' || (i % 40), 'Товар ' || i, 'Раздел', 'А-' || i, 'Фирма', "
                                    "'Страна', i % 50, i / 7.0, '2004-01-26' FROM n"),
                     {records});
    }

    static void showAsTheStockList(RecordSetModel &model)
    {
        model.setForm(QStringLiteral("Kol"), RecordSetModel::Form::Number);
        model.setForm(QStringLiteral("Price"), RecordSetModel::Form::Money);
        model.setForm(QStringLiteral("Summa"), RecordSetModel::Form::Money);
        model.setForm(QStringLiteral("Data"), RecordSetModel::Form::Date);
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so rows added by
    // one case are not seen by the next.
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        places = std::make_unique<Places>(folder->places());
        database = std::make_unique<Database>(QStringLiteral("Database1"));
        database->connect(*places);
    }
    void cleanup()
    {
        // The database goes first, while the folder with its files still stands.
        database.reset();
        folder.reset();
    }

    void isASoundModel_data()
    {
        QTest::addColumn<int>("records");
        QTest::newRow("empty table") << 0;
        QTest::newRow("one row") << 1;
        QTest::newRow("100,000 rows") << 100'000;
    }
    void isASoundModel()
    {
        QFETCH(int, records);
        fillStock(records);
        ProgramLists sets(*database);
        // The model is built on a list not yet open, so that the tester also watches the change
        // from no rows to all of them.
        RecordSetModel model(sets.stock.list);
        showAsTheStockList(model);
        // The tester checks every answer of the model as it is made and again on every signal.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        sets.stock.list.open();
        // The full count is there right after open(), 100,000 rows included, with no fetchMore()
        // in between.
        QCOMPARE(model.rowCount(), records);
        QCOMPARE(model.columnCount(), sets.stock.list.fieldNames().size());
        if (records > 0) {
            const int last = records - 1;
            const int grup = sets.stock.list.fieldIndex(QStringLiteral("Grup"));
            // Rows count from 0 and the inserted numbers from 1, so the last row, records - 1,
            // carries the number records.
            QCOMPARE(model.index(last, grup).data().toString(), QStringLiteral("Товар %1").arg(records));
            QCOMPARE(model.headerData(grup, Qt::Horizontal, GridRoles::FieldNameRole).toString(), QStringLiteral("Grup"));
        }

        // A refresh reads the tables anew: the views start over with the rows as they are now.
        fillStock(1);
        // Drops the resets counted while opening, so that the check below sees those of the
        // refresh alone.
        resets.clear();
        sets.stock.list.refresh();
        QVERIFY(!resets.isEmpty());
        // The added row shows up only because refresh() has read the table again; the empty table
        // now has one row.
        QCOMPARE(model.rowCount(), records + 1);

        sets.stock.list.close();
        // After close() the model must answer as an empty one, with the tester still attached.
        QCOMPARE(model.rowCount(), 0);
    }

    void numbersAreShownInTheGeneralForm_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole") << QVariant(5.0) << QStringLiteral("5");
        QTest::newRow("fraction") << QVariant(2.5) << QStringLiteral("2,5");
        QTest::newRow("no group separator") << QVariant(1234567.25) << QStringLiteral("1234567,25");
        // A missing value shows as empty text, so that it can be told from a stored 0.
        QTest::newRow("empty") << QVariant() << QString();
    }
    void numbersAreShownInTheGeneralForm()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        QCOMPARE(TextForms::display(value, RecordSetModel::Form::Number), shown);
    }

    void findRowFollowsTheRowsShown_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<bool>("shoesOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("found");
        // Stored: Сапоги, пальто, сапоги детские, Ёлка; in dictionary order Ёлка, пальто, Сапоги, сапоги детские.
        QTest::newRow("letter case ignored") << "" << false << "САПОГИ" << false << 0 << 0;
        // Row 0 is skipped, and row 2 matches by a part of its text, "сапоги детские".
        QTest::newRow("from the next row on") << "" << false << "сапоги" << false << 1 << 2;
        QTest::newRow("none after the last") << "" << false << "сапоги" << false << 3 << -1;
        QTest::newRow("letter case kept") << "" << false << "сапоги" << true << 0 << 2;
        QTest::newRow("capital Ё kept") << "" << false << "ёлка" << true << 0 << -1;
        // By plain character codes the capital С would put "Сапоги" before "пальто", at row 1. Row
        // 2 comes out only with dictionary order.
        QTest::newRow("in dictionary order") << "Grup" << false << "сапоги" << false << 0 << 2;
        // The filter leaves two rows, "Сапоги" and "сапоги детские". The number found is the place
        // among these, 1, and not the stored place, 2.
        QTest::newRow("among the rows filtered") << "" << true << "сапоги" << true << 0 << 1;
        QTest::newRow("number cell") << "" << false << "12,5" << false << 0 << 3;
        // Row 0 shows the price 10,50, which has a 5 in it, yet is passed over: a number must
        // match as a whole, as the quantity 5 in row 1 does.
        QTest::newRow("number is not part of a number") << "" << false << "5" << false << 0 << 1;
        QTest::newRow("money as shown") << "" << false << "10,50" << false << 0 << 0;
        // 7.125 is stored and 7,13 is shown; the search goes by what is shown.
        QTest::newRow("money rounded to kopecks") << "" << false << "7,13" << false << 0 << 2;
        QTest::newRow("date") << "" << false << "27.01.2004" << false << 0 << 1;
        // No stored field holds 500. It is the calculated sum of row 1, 5 * 100.
        QTest::newRow("sum") << "" << false << "500" << false << 0 << 1;
        QTest::newRow("not there") << "Grup" << true << "нет такого" << false << 0 << -1;
    }
    void findRowFollowsTheRowsShown()
    {
        QFETCH(QString, sortField);
        QFETCH(bool, shoesOnly);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(int, fromRow);
        QFETCH(int, found);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 10.5, QStringLiteral("2004-01-26"));
        folder->addStock(QStringLiteral("Одежда"), QStringLiteral("пальто"), 5, 100, QStringLiteral("2004-01-27"));
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("сапоги детские"), 0, 7.125, QStringLiteral("2004-01-26"));
        folder->addStock(QStringLiteral("Игрушки"), QStringLiteral("Ёлка"), 12.5, 3, QStringLiteral("2004-02-01"));
        ProgramLists sets(*database);
        RecordSet &stock = sets.stock.list;
        // Adds Summa to the record set, which both the search and the check at the end look up by
        // name.
        stock.setCalculatedSumma(true);
        if (!sortField.isEmpty())
            stock.setSort(sortField, Qt::AscendingOrder);
        if (shoesOnly)
            stock.setFilter({{QStringLiteral("Name"), Condition::Op::Equal, QStringLiteral("Обувь")}});
        stock.open();
        // Here the list is already open when the model is made, so the model must take up rows it
        // got no signal about.
        RecordSetModel model(stock);
        showAsTheStockList(model);
        const QStringList fields = {QStringLiteral("Name"),  QStringLiteral("Grup"),  QStringLiteral("Kol"),
                                    QStringLiteral("Price"), QStringLiteral("Summa"), QStringLiteral("Data")};
        // The text is translated by the forms set just above: without them "27.01.2004" would not
        // be known as a date, nor "7,13" as money.
        const int row =
            stock.findRow(model.cellsShowing(fields, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), fromRow);
        QCOMPARE(row, found);
        if (found >= 0) {
            // The row found is the row the record set shows there, matching as the grid shows it.
            bool shown = false;
            for (const QString &field : fields)
                shown = shown
                        || model.data(model.index(row, stock.fieldIndex(field)))
                               .toString()
                               .contains(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
            // Ties the search to the display: at least one of the searched fields must show the
            // text in the row found.
            QVERIFY(shown);
        }
    }
};

// Item models need no widgets, so the tests run with a core application and no display.
QTEST_GUILESS_MAIN(RecordSetModelTest)
#include "tst_recordsetmodel.moc"
