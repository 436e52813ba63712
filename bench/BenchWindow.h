#pragma once

#include "BenchData.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include <benchmark/benchmark.h>

class MainWindow;

// A program folder of this size, made the first time it is asked for and kept for the whole run.
const QString &benchFolder(const BenchSize &size);

// The main window over a program folder, shown. One window at a time, as in the program: every
// window opens the connection "Database1", so a second one would take the first one's over; asking
// for another folder closes the window open before.
MainWindow &benchWindow(const QString &folder);

// Closes the window benchWindow() keeps, if one is open: the next call opens a new one.
void closeBenchWindow();

// Runs the benchmarks under an offscreen application (a ProbedApplication, LatencyProbe.h), with
// the given reporter or the console's; the window goes before the application does.
int runWindowBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *reporter = nullptr);

// Runs `work` once an iteration over a plain SQLite connection to the folder's stock table, with
// its invoice tables attached.
template <typename Work>
void runRaw(benchmark::State &state, const QString &folder, Work work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(folder + QStringLiteral("/Data/ZarvoBase.DB"));
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        for (const char *file : {"Invoice1.DB", "Invoice2.DB"}) {
            query.prepare(QStringLiteral("ATTACH DATABASE ? AS a%1").arg(file[7]));
            query.addBindValue(folder + QStringLiteral("/Data/") + QString::fromLatin1(file));
            query.exec();
        }
        for (auto _ : state)
            work(query);
        query.finish();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}
