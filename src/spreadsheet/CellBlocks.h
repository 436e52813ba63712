#pragma once

#include "spreadsheet/Spreadsheet.h"

#include <QList>

#include <vector>

// A rectangle of cells, rows and columns counted from 1.
struct CellRange {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    friend bool operator==(const CellRange &, const CellRange &) = default;
};

// A rectangle of cells that are all written, sent to the spreadsheet in one call.
struct CellBlock {
    CellRange range;
    QList<CellValue> cells; // row by row, left to right

    int rowCount() const { return range.bottom - range.top + 1; }
    int columnCount() const { return range.right - range.left + 1; }
    const CellValue &at(int row, int column) const { return cells[(row - range.top) * columnCount() + column - range.left]; }
    // The parts of the block whose cells hold money, each a run down one column, for the currency
    // format.
    QList<CellRange> moneyRanges() const;
};

// Cells written one by one, gathered so that they reach the spreadsheet a block at a time with the
// same result: every cell written gets its last value, and no cell that was not written is touched.
class CellBuffer {
public:
    void add(int row, int column, const CellValue &value);
    bool isEmpty() const { return m_cells.empty(); }
    int size() const { return int(m_cells.size()); }
    // The row of the cell added last; 0 when empty.
    int lastRow() const { return m_cells.empty() ? 0 : m_cells.back().row; }

    // The cells gathered so far, as few rectangles as rows of equal columns make, top to bottom;
    // the buffer is empty afterwards.
    std::vector<CellBlock> takeBlocks();

private:
    struct Entry {
        int row;
        int column;
        CellValue value;
    };
    std::vector<Entry> m_cells;
};
