// Exporting a stock list of 10,000 records to LibreOffice Calc, from the click on the export button
// to the workbook shown, beside LibreOffice's own bulk write of the same cells: a new workbook from
// the same template, every cell in one setDataArray, shown. One headless office with its own
// profile serves the run; exportWithOfficeStart adds starting that office to the export.

#include "BenchWindow.h"

#include "gui/app/MainWindow.h"
#include "gui/reports/SpreadsheetExports.h"
#include "reports/LibreOfficeCalc.h"
#include "reports/SpreadsheetExport.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int stockRecords = 10'000;
const QString programFolder = QStringLiteral(ZARVO_PROGRAM_DIR);

OfficeOptions headless(const QString &profile)
{
    OfficeOptions options;
    options.forTheUser = false;
    options.profileFolder = profile;
    options.pipeName = QStringLiteral("zarvo_bench_%1").arg(QCoreApplication::applicationPid());
    return options;
}

struct Office {
    QTemporaryDir profile;
    LibreOfficeCalc calc{programFolder, headless(profile.path())};
};

std::unique_ptr<Office> &office()
{
    static std::unique_ptr<Office> office;
    if (!office) {
        office = std::make_unique<Office>();
        // The office ends while the application still runs, after the window.
        qAddPostRoutine([] { office.reset(); });
    }
    return office;
}

// The folder of the stock list, with the templates beside the tables.
const QString &folder()
{
    const QString &path = benchFolder({stockRecords, 0, 0});
    for (const QString &name : {SpreadsheetExport::stockListTemplate()})
        QFile::copy(programFolder + QLatin1Char('/') + name, path + QLatin1Char('/') + name);
    return path;
}

// A spreadsheet that keeps the cells written, row by row, to hand them over in one call.
class CollectedCells : public Spreadsheet {
public:
    QList<QList<CellValue>> rows;
    void setEnableEvents(bool) override {}
    void setVisible(bool) override {}
    void addWorkbook(const QString &) override {}
    void selectFirstWorksheet() override {}
    void setCell(int row, int, const CellValue &value) override
    {
        while (rows.size() < row - 5)
            rows.append(QList<CellValue>());
        rows[row - 6].append(value);
    }
    void setDisplayAlerts(bool) override {}
};

CalcOffice *startedOffice(benchmark::State &state)
{
    CalcOffice *calc = office()->calc.office();
    if (!calc) {
        state.SkipWithError(qPrintable(office()->calc.loadFailure()));
        return nullptr;
    }
    calc->windowCount(); // starts the office
    return calc;
}

void clickExport(benchmark::State &state, MainWindow &window, CalcOffice &calc)
{
    QTest::mouseClick(window.findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    if (calc.windowCount() != 1)
        state.SkipWithError("the export showed no workbook");
}

void stockListExport(benchmark::State &state)
{
    MainWindow &window = benchWindow(folder());
    CalcOffice *calc = startedOffice(state);
    if (!calc)
        return;
    window.spreadsheetExports()->setApplications(office()->calc);
    window.pageControl()->setCurrentIndex(0);
    for (auto _ : state) {
        clickExport(state, window, *calc);
        state.PauseTiming();
        calc->closeAllWorkbooks();
        state.ResumeTiming();
    }
    state.counters["rows"] = window.stockLists().list.rowCount();
}

void bulkWriteOfTheSameCells(benchmark::State &state)
{
    MainWindow &window = benchWindow(folder());
    CalcOffice *calc = startedOffice(state);
    if (!calc)
        return;
    CollectedCells cells;
    SpreadsheetExport::writeRows(cells, window.stockLists().list, 6, SpreadsheetExport::stockListColumns(), {});
    const QString templatePath = folder() + QLatin1Char('/') + SpreadsheetExport::stockListTemplate();
    for (auto _ : state) {
        calc->writeInOneCall(templatePath, 6, 1, cells.rows);
        state.PauseTiming();
        calc->closeAllWorkbooks();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(cells.rows.size());
}

void exportWithOfficeStart(benchmark::State &state)
{
    MainWindow &window = benchWindow(folder());
    window.pageControl()->setCurrentIndex(0);
    for (auto _ : state) {
        state.PauseTiming();
        office().reset();
        CalcOffice *calc = office()->calc.office();
        if (!calc) {
            state.SkipWithError(qPrintable(office()->calc.loadFailure()));
            break;
        }
        window.spreadsheetExports()->setApplications(office()->calc);
        state.ResumeTiming();
        clickExport(state, window, *calc);
    }
}

} // namespace

BENCHMARK(stockListExport)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(bulkWriteOfTheSameCells)->Unit(benchmark::kMillisecond)->MinTime(5);
BENCHMARK(exportWithOfficeStart)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
