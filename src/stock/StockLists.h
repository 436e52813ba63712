#pragma once

#include "storage/RecordSet.h"

#include <array>

// The record sets of the stock table: the stock list and the four reference lists that its filter
// cells, the current-record panel and the settings offer. Each keeps its name for messages.
class StockLists {
public:
    explicit StockLists(Database &database)
        : list(database, QStringLiteral("Query1")), categories(database, QStringLiteral("Query8")),
          sections(database, QStringLiteral("Query10")), makers(database, QStringLiteral("Query12")),
          countries(database, QStringLiteral("Query13"))
    {
        // The table's key breaks the ties of a sort.
        list.setKeyField(QStringLiteral("ID"));
        list.setStatement(QStringLiteral("select * from ZarvoBase"));
        list.setCalculatedSumma(true);
        categories.setStatement(QStringLiteral("Select Name from ZarvoBase Group by Name"));
        sections.setStatement(QStringLiteral("Select Podgroup from ZarvoBase Group by Podgroup"));
        makers.setStatement(QStringLiteral("Select Firma from ZarvoBase Group by Firma"));
        countries.setStatement(QStringLiteral("Select Strana from ZarvoBase Group by Strana"));
    }
    StockLists(const StockLists &) = delete;
    StockLists &operator=(const StockLists &) = delete;

    RecordSet list;       // "Query1": every stock record, filtered and sorted by the stock grid
    RecordSet categories; // "Query8"
    RecordSet sections;   // "Query10"
    RecordSet makers;     // "Query12"
    RecordSet countries;  // "Query13"

    // The categories, sections, makers and countries, in this order.
    std::array<RecordSet *, 4> referenceLists() { return {&categories, &sections, &makers, &countries}; }
    std::array<RecordSet *, 5> all() { return {&list, &categories, &sections, &makers, &countries}; }

    // The statements of the stock list: every record, or the records whose quantity is not 0.
    static QString allRecordsStatement() { return QStringLiteral("Select * From ZarvoBase"); }
    // The quantity is a number: sold-out goods are those whose quantity compares equal to 0.
    static QString nonZeroStatement() { return QStringLiteral("Select * From ZarvoBase WHERE Kol<>0"); }

    void close()
    {
        for (RecordSet *set : all())
            set->close();
    }
    // The reference lists reopened after their rows may have changed, each on its first row.
    void refreshReferenceLists()
    {
        for (RecordSet *set : referenceLists())
            set->refresh();
    }
};
