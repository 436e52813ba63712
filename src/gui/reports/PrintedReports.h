#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Clock;
class DataGrid;
class GridPrinter;
class MessageBoxes;
class Printers;
class QToolButton;
class QWidget;
class RecordSetModel;
class InvoiceLists;
class RecordSet;
class ReportLists;
class ResultsBox;

// The printed reports: the stock list, the invoice current in the journal, and the invoices and
// the goods of a period, each printed from a grid of the window through the preview window. The
// class owns the four print buttons and the two grid printers; the main window places the buttons.
class PrintedReports : public QObject {
    Q_OBJECT
public:
    // The grids the reports print: the stock list, the journal and the lines of its invoice.
    struct Grids {
        DataGrid &stockList;
        DataGrid &journal;
        DataGrid &lines;
    };

    // The buttons are made as children of the window, until it places them.
    PrintedReports(ReportLists &reports, InvoiceLists &invoices, Grids grids, ResultsBox &results, MessageBoxes &boxes,
                   const Clock &clock, Printers &printers, QWidget *window);

    // The printers and the preview window the reports go to.
    void setPrinters(Printers &printers) { m_printers = &printers; }

    QToolButton *stockListButton() const { return m_stockListButton; }
    QToolButton *invoiceButton() const { return m_invoiceButton; }
    QToolButton *invoiceListButton() const { return m_invoiceListButton; }
    QToolButton *goodsButton() const { return m_goodsButton; }
    GridPrinter *stockListPrinter() const { return m_stockPrinter; }
    GridPrinter *journalPrinter() const { return m_journalPrinter; }

public slots:
    // The stock list as it is shown.
    void printStockList();
    // The invoice current in the journal with its lines.
    void printInvoice();
    // The invoices of the period.
    void printInvoiceList();
    // The lines of the invoices of the period.
    void printGoods();

private:
    // False, after telling the user, when the system has no printer.
    bool printerInstalled();

    RecordSet &m_period;
    InvoiceLists &m_invoices;
    Grids m_grids;
    ResultsBox &m_results;
    MessageBoxes &m_boxes;
    const Clock &m_clock;
    Printers *m_printers;
    // The period's record set as a grid shows it: each field in its type's own form.
    RecordSetModel *m_periodModel;
    GridPrinter *m_stockPrinter;
    GridPrinter *m_journalPrinter;
    QToolButton *m_stockListButton;
    QToolButton *m_invoiceButton;
    QToolButton *m_invoiceListButton;
    QToolButton *m_goodsButton;
};
