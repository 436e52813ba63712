/*
 * Checks that cells added one by one to a CellBuffer come back from takeBlocks() as rectangles
 * covering exactly those cells. The data-driven test compares the ranges in order and then the
 * contents cell by cell. For that, cellsOf() flattens the blocks into a map, so contents can be
 * compared however the blocks were cut. A further test checks how a single block reports its money
 * cells as runs down the columns.
 */
#include "spreadsheet/CellBlocks.h"

#include <QMap>
#include <QPair>
#include <QTest>

#include <vector>

namespace {
using Place = QPair<int, int>;
struct Written {
    int row;
    int column;
    QString text;
};

// The cells the blocks hold, by place, each once.
QMap<Place, CellValue> cellsOf(const std::vector<CellBlock> &blocks, bool *once)
{
    QMap<Place, CellValue> cells;
    *once = true;
    for (const CellBlock &block : blocks) {
        for (int row = block.range.top; row <= block.range.bottom; ++row) {
            for (int column = block.range.left; column <= block.range.right; ++column) {
                // The insert below would silently replace an earlier value, so an overlap of two
                // blocks has to be noticed before it.
                if (cells.contains({row, column}))
                    *once = false;
                cells.insert({row, column}, block.at(row, column));
            }
        }
    }
    return cells;
}
} // namespace

// Lets the list of ranges be a column of a data table and be fetched back with QFETCH.
Q_DECLARE_METATYPE(QList<CellRange>)

// Cells written one by one reach the spreadsheet as rectangles that hold exactly the cells
// written, each with its last value.
class CellBlocksTest : public QObject {
    Q_OBJECT
private slots:
    void blocksHoldExactlyTheCellsWritten_data()
    {
        QTest::addColumn<QList<QList<int>>>("writes"); // row, column, value
        QTest::addColumn<QList<CellRange>>("ranges");
        QTest::newRow("rows of one width make one block")
            << QList<QList<int>>{{6, 1, 1}, {6, 2, 2}, {7, 1, 3}, {7, 2, 4}, {8, 1, 5}, {8, 2, 6}}
            << QList<CellRange>{{6, 1, 8, 2}};
        // Row 3 lies between two written cells but was never written, so no range may bridge it.
        QTest::newRow("header cells apart, A3 untouched")
            << QList<QList<int>>{{2, 1, 1}, {4, 1, 2}, {7, 1, 3}, {7, 2, 4}, {8, 1, 5}, {8, 2, 6}}
            << QList<CellRange>{{2, 1, 2, 1}, {4, 1, 4, 1}, {7, 1, 8, 2}};
        // Row 6 is one cell wide and row 7 two, so two ranges are expected.
        QTest::newRow("a header next to the first row joins it")
            << QList<QList<int>>{{6, 1, 1}, {7, 1, 2}, {7, 2, 3}} << QList<CellRange>{{6, 1, 6, 1}, {7, 1, 7, 2}};
        // The runs at columns 1 and 3 each continue down to row 7; the left rectangle comes first.
        QTest::newRow("a gap in a row splits it")
            << QList<QList<int>>{{6, 1, 1}, {6, 3, 2}, {7, 1, 3}, {7, 3, 4}} << QList<CellRange>{{6, 1, 7, 1}, {6, 3, 7, 3}};
        // Cell (6, 1) gets 1 and then 9. The range stays one row of two cells, and the content
        // check expects 9.
        QTest::newRow("a cell written twice keeps the last value")
            << QList<QList<int>>{{6, 1, 1}, {6, 2, 2}, {6, 1, 9}} << QList<CellRange>{{6, 1, 6, 2}};
        QTest::newRow("written out of order")
            << QList<QList<int>>{{7, 1, 3}, {6, 2, 2}, {6, 1, 1}, {7, 2, 4}} << QList<CellRange>{{6, 1, 7, 2}};
        QTest::newRow("a skipped row splits the block")
            << QList<QList<int>>{{6, 1, 1}, {8, 1, 2}} << QList<CellRange>{{6, 1, 6, 1}, {8, 1, 8, 1}};
    }
    void blocksHoldExactlyTheCellsWritten()
    {
        QFETCH(QList<QList<int>>, writes);
        QFETCH(QList<CellRange>, ranges);
        CellBuffer buffer;
        QMap<Place, CellValue> expected;
        for (const QList<int> &write : writes) {
            const CellValue value = CellValue::ofText(QString::number(write[2]));
            buffer.add(write[0], write[1], value);
            // Replaces an earlier value at the same place, which is the rule the buffer has to
            // match.
            expected.insert({write[0], write[1]}, value);
        }
        const std::vector<CellBlock> blocks = buffer.takeBlocks();
        QVERIFY(buffer.isEmpty());
        QList<CellRange> made;
        for (const CellBlock &block : blocks)
            made << block.range;
        // Compares the lists in order, so the sequence of the blocks is checked too.
        QCOMPARE(made, ranges);
        bool once = false;
        QCOMPARE(cellsOf(blocks, &once), expected);
        QVERIFY(once);
    }

    void moneyRangesRunDownTheColumns()
    {
        CellBuffer buffer;
        for (int row = 7; row <= 9; ++row) {
            buffer.add(row, 1, CellValue::ofText(QStringLiteral("Чай")));
            buffer.add(row, 2, CellValue::ofMoney(row));
            // A text amid the money of the third column breaks its run.
            buffer.add(row, 3, row == 8 ? CellValue::ofText(QString()) : CellValue::ofMoney(row));
        }
        const std::vector<CellBlock> blocks = buffer.takeBlocks();
        // The empty text at row 8 still counts as a written cell, so the three full rows stay one
        // block.
        QCOMPARE(blocks.size(), std::size_t(1));
        QCOMPARE(blocks.front().moneyRanges(), (QList<CellRange>{{7, 2, 9, 2}, {7, 3, 7, 3}, {9, 3, 9, 3}}));
    }
};

QTEST_MAIN(CellBlocksTest)
#include "tst_cellblocks.moc"
