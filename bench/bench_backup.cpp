// The daily backup of a stock table of 100,000 records beside a plain copy of the same file, and
// the backup view opening a copy of that size up to its first screen.

#include "BenchWindow.h"

#include "backups/BackupNames.h"
#include "backups/DailyBackup.h"
#include "gui/app/MainWindow.h"
#include "gui/backups/BackupBrowser.h"
#include "gui/widgets/DataGrid.h"
#include "storage/Clock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <unistd.h>

namespace {

constexpr int stockRecords = 100'000;

// A day after the table's last change, so that every start makes its copy.
class NextDay : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime().addDays(1); }
};

const QString &folder()
{
    return benchFolder({stockRecords, 0, 0});
}

QString stockTable()
{
    return folder() + QStringLiteral("/Data/ZarvoBase.DB");
}

void dailyBackup(benchmark::State &state)
{
    const QString table = stockTable();
    const QTemporaryDir recoil;
    const NextDay clock;
    for (auto _ : state)
        benchmark::DoNotOptimize(DailyBackup(table, recoil.path(), clock, std::chrono::seconds(15)).make());
    state.counters["bytes"] = double(QFileInfo(table).size());
}

// The plain copy, with or without waiting for the disk as the backup does when it closes its copy.
void plainFileCopy(benchmark::State &state)
{
    const bool synced = state.range(0) != 0;
    const QString table = stockTable();
    const QTemporaryDir recoil;
    const QString target = recoil.path() + QStringLiteral("/copy.DB");
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(table, target))
            state.SkipWithError("copy failed");
        if (synced) {
            QFile copy(target);
            if (!copy.open(QIODevice::ReadWrite) || ::fsync(copy.handle()) != 0)
                state.SkipWithError("sync failed");
        }
    }
}

// Choosing the copy in the list: its connection opened, its rows counted and summed, the first
// screen painted.
void openCopyInBrowser(benchmark::State &state)
{
    const QString copyName = BackupNames::forDay(QDate::currentDate());
    const QString copy = folder() + QStringLiteral("/Recoil/") + copyName;
    if (!QFile::exists(copy) && !QFile::copy(stockTable(), copy))
        state.SkipWithError("cannot lay out the copy");
    MainWindow &window = benchWindow(folder());
    window.pageControl()->setCurrentIndex(2);
    BackupBrowser &browser = *window.backupBrowser();
    for (auto _ : state) {
        browser.openSelectedCopy();
        browser.backupView()->repaint();
        QApplication::processEvents();
    }
    const RecordSet &view = window.backupLists().view;
    if (browser.copyOnView() != copyName || view.rowCount() != stockRecords)
        state.SkipWithError("the copy was not shown");
}

} // namespace

BENCHMARK(dailyBackup)->Unit(benchmark::kMillisecond);
BENCHMARK(plainFileCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(openCopyInBrowser)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
