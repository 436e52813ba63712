#pragma once

#include <QString>
#include <QVariant>

#include <functional>

class Clock;
class Database;

// The purge at shutdown, in two independent steps, each only when its switch is on:
// A. invoices posted on the day invoiceAge days before today or earlier, at any time of that day,
//    go with their lines, in one transaction, so no line outlives its header;
// B. sold-out stock records (quantity 0) whose date lies more than stockAge days before today go;
//    a record with an empty date stays.
// The rows are selected first; a step that selects none takes no
// write lock and sends no deletion. Otherwise the step takes the write lock and selects again, so
// a row another workstation changed meanwhile is judged as it is then, and each deletion carries
// the step's condition, so a row deletes only while it is old. On a server a step that meets
// another workstation's write is tried again, and step B stamps the day of the stock table's last
// change. A failure ends with a Failure, leaving what its step would have deleted in place.
class RetentionPurge {
public:
    // What the purge is told by the settings tab: its two switches and their day counts.
    struct Settings {
        bool invoicesOn = true; // "Максимальный возраст накладной"
        int invoiceAge = 60;    // days, 1 to 730
        bool stockOn = true;    // "Максимальный возраст товара с кол-ом = 0"
        int stockAge = 60;      // days, 1 to 730
    };

    RetentionPurge(Database &database, const Clock &clock);

    struct Deleted {
        int invoices = 0;
        int stockRecords = 0;
    };
    Deleted run(const Settings &settings) const;

    static QString oldInvoicesStatement();
    static QString oldSoldOutStatement();

private:
    // One step: the old rows' keys selected by statement with D1 bound, deleted by deleteRows in one
    // write transaction; deleteRows returns how many went, and so does this.
    int purgeStep(const QString &statement, const QString &bound, const QString &keyField,
                  const std::function<int(const QVariantList &)> &deleteRows) const;
    // The keys of the rows the statement selects with D1 bound, read in one query.
    QVariantList oldKeys(const QString &statement, const QString &bound, const QString &keyField) const;
    // Deletes the rows of the table whose field holds one of the keys and that meet the condition
    // (with D1 bound to bound, unless it is null), by statements with bound lists. Returns how many went.
    int deleteWhereIn(const QString &table, const QString &field, const QVariantList &keys, const QString &condition,
                      const QString &bound) const;

    Database &m_database;
    const Clock &m_clock;
};
