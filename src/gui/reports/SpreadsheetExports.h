#pragma once

#include "reports/SpreadsheetExport.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class LibreOfficeCalc;
class MessageBoxes;
class Places;
class QToolButton;
class QWidget;
class RecordSet;
class InvoiceLists;
class RecordSet;
class ReportLists;
class StockLists;
class ResultsBox;

// The four exports to a spreadsheet: the stock list, the invoice chosen in the journal, and the
// invoices and the goods of the period chosen in the group "Результаты". Each makes a new workbook
// from its template in the program folder, fills it and leaves it open and unsaved to the user.
// The buttons belong to the window given; the window places them beside their print buttons.
class SpreadsheetExports : public QObject {
    Q_OBJECT
public:
    // The templates are read from the program folder, the module from the installed folder.
    SpreadsheetExports(StockLists &stock, InvoiceLists &invoices, ReportLists &reports, const Places &places,
                       const ResultsBox &results, MessageBoxes &boxes, QWidget *window);
    ~SpreadsheetExports() override;

    QToolButton *stockListButton() const { return m_stockList; }     // SpeedButton2
    QToolButton *invoiceButton() const { return m_invoice; }         // SpeedButton10
    QToolButton *invoiceListButton() const { return m_invoiceList; } // SpeedButton13
    QToolButton *goodsButton() const { return m_goods; }             // SpeedButton14

    // The spreadsheet application of the exports; LibreOffice Calc through the module of the
    // installed folder until another is set. The one set must outlive its use.
    void setApplications(SpreadsheetApplications &applications) { m_applications = &applications; }

public slots:
    void exportStockList();
    void exportInvoice();
    void exportInvoiceList();
    void exportGoods();

private:
    QString templatePath(const QString &fileName) const;
    // One export of the records from the sheet row given, after the header cells.
    void exportRecords(const QString &templateName, const RecordSet &records, int firstRow,
                       const QList<SpreadsheetExport::Column> &columns,
                       const std::function<void(Spreadsheet &)> &writeHeader = {});

    StockLists &m_stock;
    InvoiceLists &m_invoices;
    RecordSet &m_period;
    QString m_programFolder;
    const ResultsBox &m_results;
    MessageBoxes &m_boxes;
    QWidget *m_window;
    std::unique_ptr<LibreOfficeCalc> m_calc;
    SpreadsheetApplications *m_applications;
    QToolButton *m_stockList;
    QToolButton *m_invoice;
    QToolButton *m_invoiceList;
    QToolButton *m_goods;
};
