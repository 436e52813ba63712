#include "spreadsheet/CellBlocks.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <utility>

QList<CellRange> CellBlock::moneyRanges() const
{
    QList<CellRange> ranges;
    for (int column = range.left; column <= range.right; ++column) {
        for (int row = range.top; row <= range.bottom; ++row) {
            if (at(row, column).kind != CellValue::Kind::Money)
                continue;
            int bottom = row;
            while (bottom < range.bottom && at(bottom + 1, column).kind == CellValue::Kind::Money)
                ++bottom;
            ranges.append({row, column, bottom, column});
            row = bottom;
        }
    }
    return ranges;
}

void CellBuffer::add(int row, int column, const CellValue &value)
{
    m_cells.push_back({row, column, value});
}

std::vector<CellBlock> CellBuffer::takeBlocks()
{
    std::vector<Entry> cells;
    cells.swap(m_cells);
    const auto byPlace = [](const Entry &a, const Entry &b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); };
    // Rows come in order as a report writes them; header cells written later sort into place. A
    // cell written twice keeps its last value: the stable sort leaves the later write behind.
    if (!std::is_sorted(cells.begin(), cells.end(), byPlace))
        std::stable_sort(cells.begin(), cells.end(), byPlace);

    std::vector<CellBlock> blocks;
    // The block that a run of these columns extends downwards, by its first and last column.
    std::map<std::pair<int, int>, std::size_t> growing;
    std::size_t next = 0;
    while (next < cells.size()) {
        // One run: the cells of one row in adjacent columns.
        const int row = cells[next].row;
        QList<CellValue> run;
        const int left = cells[next].column;
        int right = left - 1;
        while (next < cells.size() && cells[next].row == row && cells[next].column <= right + 1) {
            // Of the same cell written again only the last value stays.
            if (cells[next].column == right)
                run.back() = cells[next].value;
            else
                run.append(cells[next].value);
            right = cells[next].column;
            ++next;
        }
        const auto found = growing.find({left, right});
        if (found != growing.end() && blocks[found->second].range.bottom == row - 1) {
            CellBlock &block = blocks[found->second];
            block.range.bottom = row;
            block.cells.append(run);
        } else {
            growing[{left, right}] = blocks.size();
            blocks.push_back({{row, left, row, right}, run});
        }
    }
    return blocks;
}
