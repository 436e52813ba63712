// The data grid's window-free rules: sort toggling, width fitting, text search.
#include "PagedModel.h"
#include "gui/widgets/GridLogic.h"

#include <QStandardItemModel>
#include <QTest>

#include <numeric>

class TestGridLogic : public QObject {
    Q_OBJECT

private slots:
    void sortToggle();
    void fitWidths_data();
    void fitWidths();
    void findRow_data();
    void findRow();
    void findRowFetchesMore();
};

void TestGridLogic::sortToggle()
{
    // One object takes the whole run of clicks, since each answer depends on the field and order
    // left by the click before it.
    GridLogic::SortToggle toggle;
    QCOMPARE(toggle.click("Name"), Qt::AscendingOrder);
    QCOMPARE(toggle.click("Name"), Qt::DescendingOrder);
    QCOMPARE(toggle.click("NAME"), Qt::AscendingOrder); // the same field in other letters
    QCOMPARE(toggle.click("Кол"), Qt::AscendingOrder);  // another column starts ascending
    // Descending shows that Cyrillic letter case is ignored too: taken as another column, "кол"
    // would start ascending.
    QCOMPARE(toggle.click("кол"), Qt::DescendingOrder);
    toggle.reset();
    QCOMPARE(toggle.click("Кол"), Qt::AscendingOrder);
}

void TestGridLogic::fitWidths_data()
{
    QTest::addColumn<QList<int>>("wanted");
    QTest::addColumn<QList<int>>("minimums");
    QTest::addColumn<int>("available");
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("scaled up in proportion")
        << QList<int>{100, 200, 100} << QList<int>{60, 60, 60} << 800 << QList<int>{200, 400, 200};
    QTest::newRow("scaled down in proportion") << QList<int>{100, 300} << QList<int>{10, 10} << 200 << QList<int>{50, 150};
    // 100 / 3 gives 33 each and leaves one pixel over. It goes to the first column, so that the
    // widths add up to exactly 100.
    QTest::newRow("rounding pixels handed out") << QList<int>{1, 1, 1} << QList<int>{0, 0, 0} << 100 << QList<int>{34, 33, 33};
    // In proportion the first column would get 10 * 200 / 310, about 6 pixels. It is held at 60
    // instead, and the other column gets the remaining 140.
    QTest::newRow("a column held at its minimum") << QList<int>{10, 300} << QList<int>{60, 60} << 200 << QList<int>{60, 140};
    // The minimums win over the room: 60 + 70 = 130 is returned for 100 pixels, so a result may be
    // wider than what was available.
    QTest::newRow("minimums wider than the room") << QList<int>{100, 100} << QList<int>{60, 70} << 100 << QList<int>{60, 70};
    QTest::newRow("no columns") << QList<int>{} << QList<int>{} << 500 << QList<int>{};
}

void TestGridLogic::fitWidths()
{
    QFETCH(QList<int>, wanted);
    QFETCH(QList<int>, minimums);
    QFETCH(int, available);
    QFETCH(QList<int>, expected);
    QCOMPARE(GridLogic::fitWidths(wanted, minimums, available), expected);
}

void TestGridLogic::findRow_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("expected"); // -1: not found

    QTest::newRow("in a later column") << 0 << "синий" << false << 1;
    QTest::newRow("from the next row on") << 2 << "Краска" << false << 3;
    QTest::newRow("the start row itself") << 1 << "Краска" << false << 1;
    QTest::newRow("any case") << 0 << "КЛЕЙ" << false << 2;
    QTest::newRow("matching case misses") << 0 << "КЛЕЙ" << true << -1;
    QTest::newRow("matching case finds") << 0 << "Клей" << true << 2;
    // The last "Краска" is row 3, and a search that starts at row 4 does not wrap round to the
    // top.
    QTest::newRow("only forward") << 4 << "Краска" << false << -1;
    QTest::newRow("hidden column not searched") << 0 << "секрет" << false << -1;
    // Every string contains the empty one, so without a rule of its own this search would stop at
    // row 0.
    QTest::newRow("empty text") << 0 << "" << false << -1;
}

void TestGridLogic::findRow()
{
    QFETCH(int, fromRow);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, expected);

    QStandardItemModel model;
    const QList<QStringList> rows = {
        {"Гвозди", "", "секрет"}, {"Краска", "синий", ""}, {"Клей", "прозрачный", ""},
        {"Краска", "белый", ""},  {"Шурупы", "", ""},
    };
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : row)
            items << new QStandardItem(text);
        // The model takes ownership of the items here, so nothing has to delete them.
        model.appendRow(items);
    }
    // Columns 0 and 1 are searched. "секрет" stands in column 2, which is how that case comes to
    // find nothing.
    const std::optional<int> row =
        GridLogic::findRow(model, {0, 1}, fromRow, text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(row.value_or(-1), expected);
}

void TestGridLogic::findRowFetchesMore()
{
    // The search has to fetch pages itself: row 250 lies in the third page of 100, so it stops
    // with 300 rows loaded.
    PagedModel model(1000, 100);
    QCOMPARE(GridLogic::findRow(model, {0}, 0, "Строка 250", Qt::CaseSensitive).value_or(-1), 250);
    QCOMPARE(model.rowCount(), 300);
    // Starting one row past the match, the search must load all 1000 rows before it can answer
    // that there is none.
    QVERIFY(!GridLogic::findRow(model, {0}, 251, "Строка 250", Qt::CaseSensitive));
    QCOMPARE(model.rowCount(), 1000);
}

QTEST_MAIN(TestGridLogic)
#include "tst_gridlogic.moc"
