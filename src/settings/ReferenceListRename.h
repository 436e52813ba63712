#pragma once

#include <QList>
#include <QString>

class Database;
class InvoiceLists;
class RecordSet;
class StockLists;

// One page of the reference lists on the tab "Настройки": the distinct values of one field of the
// stock table or of the invoice headers.
struct ReferenceListPage {
    QString tab;
    QString field;       // the field the list shows
    QString title;       // the list's column title
    bool invoiceParties; // a sender or recipient list: both fields of the headers change
};

// The six list pages, by page index; the seventh page of the tab control holds no list.
const QList<ReferenceListPage> &referenceListPages();

// Renaming a value of a list throughout the table it comes from, by one statement with both values
// bound.
class ReferenceListRename {
public:
    ReferenceListRename(Database &database, StockLists &stock, InvoiceLists &invoices);

    // The look-up record set the page's grid shows: the categories, sections, makers and countries
    // of the stock, the senders and recipients of the invoices.
    RecordSet &listOfPage(int page) const;

    // Renames oldValue to newValue on the page's table, then re-reads the lists that show it and
    // puts the page's list back on the row it stood on. A sender or recipient is renamed in both
    // fields of the invoice headers in one transaction, so both change or neither. An empty old
    // value also stands for fields that hold nothing at all, as the list shows them alike. On a
    // server a rename of stock values stamps the day of the stock table's last change.
    // A failure throws; the updates already made stay made.
    void run(int page, const QString &oldValue, const QString &newValue);

private:
    // Returns the rows changed.
    int update(const QString &field, const QString &table, const QString &parameter, const QString &oldValue,
               const QString &newValue);

    Database &m_database;
    StockLists &m_stock;
    InvoiceLists &m_invoices;
};
