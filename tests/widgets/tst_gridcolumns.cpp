// The data grid's columns apart from any window: fields to model columns, shown and frozen
// columns, given and fitted widths.
#include "gui/widgets/GridColumns.h"

#include <QTest>

namespace {

using Width = GridColumns::Width;

// A grid over a model whose columns come in another order: one field in other letters, one the
// model lacks, one shown twice, a hidden one, and widths under their minimums.
GridColumns mappedColumns(int frozenCount = 0)
{
    GridColumns columns;
    columns.setSetups({
        {.field = "Name", .width = 150},
        {.field = "КАТЕГОРИЯ"},
        {.field = "Нет"},
        {.field = "name"},
        {.field = "Kol", .width = 30, .visible = false},
        {.field = "Cena", .width = 50, .minimumWidth = 80},
    });
    columns.setFrozenCount(frozenCount);
    columns.mapToModel({"ID", "Name", "Kol", "Категория", "Cena"});
    return columns;
}

} // namespace

class TestGridColumns : public QObject {
    Q_OBJECT

private slots:
    void fieldsFindTheirColumns_data();
    void fieldsFindTheirColumns();
    void fieldShownTwiceIsShownByTheFirstColumn();
    void frozenColumns_data();
    void frozenColumns();
    void widths_data();
    void widths();
    void newModelColumnsAreMatchedAgain();
};

void TestGridColumns::fieldsFindTheirColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("gridColumn");  // -1: none
    QTest::addColumn<int>("modelColumn"); // -1: none
    QTest::addColumn<bool>("shown");

    QTest::newRow("as written") << "Name" << 0 << 1 << true;
    QTest::newRow("other letters by Russian rules") << "категория" << 1 << 3 << true;
    QTest::newRow("lacking in the model") << "Нет" << 2 << -1 << false;
    QTest::newRow("hidden") << "KOL" << 4 << 2 << false;
    QTest::newRow("no such column") << "Summa" << -1 << -1 << false;
}

void TestGridColumns::fieldsFindTheirColumns()
{
    QFETCH(QString, field);
    QFETCH(int, gridColumn);
    QFETCH(int, modelColumn);
    QFETCH(bool, shown);

    const GridColumns columns = mappedColumns();
    const std::optional<int> found = columns.indexOf(field);
    QCOMPARE(found.value_or(-1), gridColumn);
    if (!found)
        return;
    QCOMPARE(columns.modelColumn(*found), modelColumn);
    QCOMPARE(columns.isShown(*found), shown);
    if (modelColumn >= 0)
        QCOMPARE(columns.ofModelColumn(modelColumn), found);
}

void TestGridColumns::fieldShownTwiceIsShownByTheFirstColumn()
{
    const GridColumns columns = mappedColumns();
    QCOMPARE(columns.modelColumn(3), -1);
    QCOMPARE(columns.ofModelColumn(1), 0);
    QCOMPARE(columns.ofModelColumn(0), std::nullopt); // the model's own column no grid column names
    QCOMPARE(columns.shownColumns(), (QList<int>{0, 1, 5}));
}

void TestGridColumns::frozenColumns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hideFirst");
    QTest::addColumn<QList<int>>("frozenModelColumns");

    QTest::newRow("none") << 0 << false << QList<int>{};
    QTest::newRow("the first") << 1 << false << QList<int>{1};
    QTest::newRow("the next shown in place of a hidden one") << 1 << true << QList<int>{3};
    QTest::newRow("unshown columns do not count") << 3 << false << QList<int>{1, 3, 4};
    QTest::newRow("more than are shown") << 9 << false << QList<int>{1, 3, 4};
}

void TestGridColumns::frozenColumns()
{
    QFETCH(int, count);
    QFETCH(bool, hideFirst);
    QFETCH(QList<int>, frozenModelColumns);

    GridColumns columns = mappedColumns(count);
    if (hideFirst)
        columns.setVisible(0, false);
    QCOMPARE(columns.frozenModelColumns(), frozenModelColumns);
}

void TestGridColumns::widths_data()
{
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<Width>>("fitted");

    // Shown are Name (150), КАТЕГОРИЯ (the default 100) and Cena (80, its minimum).
    QTest::newRow("room to spare") << 660 << QList<Width>{{1, 300}, {3, 200}, {4, 160}};
    QTest::newRow("less room than the minimums") << 100 << QList<Width>{{1, 60}, {3, 60}, {4, 80}};
}

void TestGridColumns::widths()
{
    QFETCH(int, available);
    QFETCH(QList<Width>, fitted);

    const GridColumns columns = mappedColumns();
    // Given widths are for every column the model has, hidden ones too.
    QCOMPARE(columns.givenWidths(100), (QList<Width>{{1, 150}, {3, 100}, {2, 60}, {4, 80}}));
    QCOMPARE(columns.fittedWidths(available, 100), fitted);
}

void TestGridColumns::newModelColumnsAreMatchedAgain()
{
    GridColumns columns = mappedColumns(2);
    columns.mapToModel({"Cena", "NAME"});
    QCOMPARE(columns.modelColumn(0), 1);
    QCOMPARE(columns.modelColumn(1), -1);
    QCOMPARE(columns.ofModelColumn(0), 5);
    QCOMPARE(columns.frozenModelColumns(), (QList<int>{1, 0}));
}

QTEST_MAIN(TestGridColumns)
#include "tst_gridcolumns.moc"
