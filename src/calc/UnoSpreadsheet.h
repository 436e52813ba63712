#pragma once

#include "spreadsheet/CellBlocks.h"
#include "spreadsheet/Spreadsheet.h"

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/table/XCellRange.hpp>

class UnoOffice;

// An application object of LibreOffice Calc: one new workbook of the office, made hidden from its
// template and filled, then shown. Cells are gathered and sent a block at a time, since each call
// to the office costs about as much as sending a thousand cells in one; whatever reaches the office
// stays in the workbook when a later call fails.
class UnoSpreadsheet : public Spreadsheet {
public:
    explicit UnoSpreadsheet(UnoOffice &office);

    void setEnableEvents(bool on) override { m_eventsEnabled = on; }
    void setVisible(bool on) override;
    void addWorkbook(const QString &templatePath) override;
    void selectFirstWorksheet() override;
    void setCell(int row, int column, const CellValue &value) override;
    void setDisplayAlerts(bool on) override;

    // The cells of one block in one call, money cells in the currency format.
    void send(const CellBlock &block);

private:
    void flush();
    void showWorkbook();
    void showStartWindow();

    UnoOffice &m_office;
    bool m_eventsEnabled = true;
    bool m_visible = true;
    css::uno::Reference<css::frame::XModel> m_workbook;
    css::uno::Reference<css::table::XCellRange> m_sheet;
    sal_Int32 m_currencyFormat = 0;
    CellBuffer m_buffer;
};
