#pragma once

// A program folder and the tables on one engine, with the connection and record sets opened as at
// start-up, and the rules of the pending invoice and of posting over them, with scripted message
// boxes and a fixed clock.

#include "EngineTables.h"
#include "FixedClock.h"
#include "ProgramLists.h"
#include "ScriptedMessageBoxes.h"
#include "TestProgramFolder.h"
#include "invoices/InvoicePosting.h"
#include "invoices/PendingInvoice.h"
#include "storage/Database.h"
#include "storage/Values.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

// Stands the stock list on the record with this ID, as a click on its row does (reopened first).
inline void selectStock(RecordSet &stockList, int id)
{
    stockList.refresh();
    for (int row = 0; row < stockList.rowCount(); ++row) {
        if (stockList.valueAt(row, QStringLiteral("ID")).toInt() == id) {
            stockList.moveTo(row);
            return;
        }
    }
    qFatal("no stock record %d", id);
}

// The panel as loading the stock list's current record leaves it: its texts, its quantity and
// price, and the quantity limit of the mode.
inline PanelValues loadedPanel(const RecordSet &stockList, InvoiceMode mode)
{
    const auto stock = StockRecord::current(stockList);
    PanelValues values;
    if (stock) {
        values.goods = stock->goods;
        values.quantity = stock->quantity;
        values.price = stock->price;
    }
    values.quantityText = QString::number(values.quantity);
    values.priceText = QString::number(values.price);
    values.quantityMax = mode == InvoiceMode::Shipment ? values.quantity : 100000000.0;
    return values;
}

// Typing a quantity and a price into the panel.
inline PanelValues withTyped(PanelValues values, double kol, double price)
{
    values.quantity = kol;
    values.quantityText = QString::number(kol);
    values.price = price;
    values.priceText = QString::number(price);
    return values;
}

struct InvoiceFixture {
    // The tables on the engine of the test: the folder's table files, or a database of the test's
    // server. The program folder holds the working table in either mode.
    EngineTables tables;
    TestProgramFolder &folder{tables.folder()};
    Places places{folder.places()};
    Database database;
    ProgramLists sets{database};
    ScriptedMessageBoxes boxes;
    FixedClock clock{QDateTime(QDate(2004, 1, 26), QTime(14, 30, 5))};
    PendingInvoice pending{sets.invoices.pending, sets.stock.list};
    InvoicePosting posting{database, sets.invoices, sets.stock, clock, places.postingIdFile()};

    explicit InvoiceFixture(Engine engine = Engine::Folder, PostgresServer *server = nullptr) : tables(engine, server)
    {
        tables.connect(database);
        sets.openAtStartUp();
    }
    ~InvoiceFixture() { sets.closeAll(); }

    bool isServer() const { return tables.isServer(); }
    void selectStock(int id) { ::selectStock(sets.stock.list, id); }
    PanelValues loaded(InvoiceMode mode) const { return loadedPanel(sets.stock.list, mode); }
    // The panel loaded from the stock record with this ID, then the quantity and price typed.
    PanelValues fromStock(int id, InvoiceMode mode, double kol, double price)
    {
        selectStock(id);
        return withTyped(loaded(mode), kol, price);
    }
    // Goods typed into the panel by hand.
    static PanelValues typed(const GoodsKey &goods, double kol, double price)
    {
        PanelValues values;
        values.goods = goods;
        values.quantityMax = 100000000.0;
        return withTyped(values, kol, price);
    }

    QVariant stock(int id, const QString &field) const
    {
        return tables.scalar(QStringLiteral("SELECT %1 FROM ZarvoBase WHERE ID=?").arg(field), {id});
    }
    // The working table is the folder's in either mode; the other tables are the engine's.
    int count(const QString &tableFile, const QString &table, const QString &where = QStringLiteral("1=1")) const
    {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where);
        return (tableFile == QLatin1String("Temp.db") ? folder.scalar(tableFile, sql) : tables.scalar(sql)).toInt();
    }
    // The rows of a selection from the engine's tables, each as its values joined by "|": numbers
    // in their shortest form (5, 7.125), no value as nothing, so that both engines read alike.
    QStringList rows(const QString &sql, const QVariantList &values = {}) const
    {
        Database check(QStringLiteral("Check"));
        tables.connect(check);
        QSqlQuery query = check.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        Database::exec(query);
        QStringList all;
        while (query.next()) {
            QStringList row;
            for (int column = 0; column < query.record().count(); ++column) {
                const QVariant value = query.value(column);
                const int type = value.typeId();
                const bool number = type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
                row << (value.isNull() ? QString() : number ? QString::number(value.toDouble()) : value.toString());
            }
            all << row.join(QLatin1Char('|'));
        }
        query.finish();
        return all;
    }
    int headers() const { return count(QStringLiteral("Invoice1.DB"), QStringLiteral("Invoice1")); }
    int invoiceLines() const { return count(QStringLiteral("Invoice2.DB"), QStringLiteral("Invoice2")); }
    int pendingLines() const { return count(QStringLiteral("Temp.db"), QStringLiteral("Temp")); }
    // The working table as rows of "ID|six texts|Kol|Price", in key order.
    QStringList workingTable() const
    {
        const QVariant all = folder.scalar(
            QStringLiteral("Temp.db"),
            QStringLiteral("SELECT group_concat(r, ';') FROM (SELECT ID || '|' || Name || '|' || Grup || '|' || Podgroup"
                           " || '|' || Artikul || '|' || Firma || '|' || Strana || '|' || Kol || '|' || Price AS r"
                           " FROM Temp ORDER BY ID)"));
        return all.toString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
};

inline GoodsKey goods(const QString &name, const QString &grup, const QString &artikul = QStringLiteral(""))
{
    return {name, grup, QStringLiteral(""), artikul, QStringLiteral(""), QStringLiteral("")};
}
