#pragma once

#include "storage/Places.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

// Where an import stands, as the progress dialog and the terminal show it.
struct ImportStep {
    QString file;        // the Paradox table being converted
    int table = 0;       // its number, from 1
    int tables = 0;      // how many are converted
    qint64 rowsDone = 0; // of this table
    qint64 rows = 0;     // of this table, as its header gives them
    qint64 allRowsDone = 0;
    qint64 allRows = 0;
};

class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    // Before each table and every so many rows; false stops the import, which then leaves every
    // table as it was. Not asked any longer once the tables are being replaced.
    virtual bool report(const ImportStep &step) = 0;
    // A table has been converted and checked.
    virtual void tableDone(const ImportStep &) {}
};

struct ImportSummary {
    QStringList tables; // the files converted, tables and backup copies
    qint64 rows = 0;    // their records together
    QStringList keptIn; // the folders that hold the copies of the originals
    // Invoice lines converted without an invoice of theirs: the earlier program left them when it
    // deleted an invoice, and showed them nowhere; they stay as they were.
    qint64 linesWithoutInvoice = 0;

    // What the summary says of those lines; empty when there are none.
    QString linesWithoutInvoiceNote() const;
};

// Where an import finds the tables it converts.
struct ImportPlaces {
    QString databaseFolder; // the stock table and the invoice tables
    QString workingTable;   // the pending invoice
    QString backupFolder;   // the daily copies of the stock table

    // The program's own: the database folder of this run, and Data/Temp.db and Recoil of the
    // program folder.
    static ImportPlaces ofProgram(const Places &places);
    // An installation of the earlier program given by the folder of its tables: the working table
    // in that folder, the backup copies in Recoil beside it, as the earlier program laid them out.
    // For the program's own Data folder these are the program's own.
    static ImportPlaces ofTablesFolder(const QString &folder);
};

// The conversion of the earlier program's Paradox tables into table files of ours: the stock
// table and the invoice tables of the database folder, the working table, and every Paradox
// backup copy in the backup folder. A working table or a backup copy that is neither a Paradox
// table nor a table file of ours stops the import with a Failure naming it.
//
// Nothing is replaced until everything is converted and checked: each table is written, in one
// transaction, under a temporary name beside its original; then the originals are copied into a
// dated folder beside their own (Data.paradox-2026-12-22); then a list of the replacements is
// written and the files are renamed into place one by one. An import that stops before that list
// exists leaves every original where it was, and the next one starts afresh; one that stops while
// renaming is finished from the list by completeInterrupted() at the next start.
class ParadoxImport {
public:
    ParadoxImport(ImportPlaces places, const QDate &today);
    ParadoxImport(const Places &places, const QDate &today);

    // The files where the program opens its tables (the three of the database folder and the
    // working table) that hold Paradox tables, whatever their names say.
    QStringList paradoxTables() const;

    // Converts and replaces; a Failure (ImportCancelled when progress said stop) names the file
    // and the cause, and leaves every original in place and no temporary file behind.
    ImportSummary run(ImportProgress &progress);

    // Finishes the replacement of an import that stopped in the middle of it, or, where a file it
    // needs is gone, undoes it from the copies of the originals. Returns whether there was one.
    static bool completeInterrupted(const QString &databaseFolder);

    // The suffix of the files being written, beside their originals.
    static QString temporarySuffix() { return QStringLiteral(".import-tmp"); }

private:
    struct Source;
    std::vector<Source> sources() const;

    ImportPlaces m_places;
    QDate m_today;
};
