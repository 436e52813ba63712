#pragma once

#include "storage/Database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

// How many rows sample data has; the defaults are enough to try every list of the program.
struct SampleSize {
    // Enough for any trial; larger counts would overflow the arithmetic that spreads the rows.
    static constexpr int maximum = 10'000'000;

    int stockRecords = 2000;
    int headers = 500;
    int lines = 3000;
};

// A writing session on the tables of a program folder for sample data only. It opens the tables
// in Data/ beside the executable as the program does, takes the write lock, and refuses with a
// Failure when any of them (the working table too) holds a record: sample rows are never mixed
// into a warehouse in use. Nothing is kept unless commit() is called.
class SampleTables {
public:
    explicit SampleTables(const QString &programFolder);
    SampleTables(const SampleTables &) = delete;
    SampleTables &operator=(const SampleTables &) = delete;

    // Placeholders are named (":count"); the values are given by name without the colon.
    using Bindings = QList<std::pair<QString, QVariant>>;
    void run(const QString &statement, const Bindings &values = {});
    void commit();

private:
    Database m_database;
    // Rolled back when it goes unless committed; it goes before the connection does.
    std::unique_ptr<WriteTransaction> m_transaction;
};

// Fills the empty tables of the program folder with the goods of a small hardware store, its
// receipts and shipments. The same sizes and day give the same rows; the invoices lie in the days
// before today, and every header's total is the sum of its lines. Sizes that make no such sample
// end with a Failure before anything is written.
void fillWithSampleData(const QString &programFolder, const SampleSize &size, const QDate &today);
