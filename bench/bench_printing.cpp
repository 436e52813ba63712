// Printing the stock list: what a user waits for between the click on the print button and the
// preview window showing its first page (the preview lays out every page before it shows one),
// and the layout alone on PDF pages, with the time to its first page.

#include "BenchWindow.h"
#include "ScriptedBoxes.h"

#include "gui/app/MainWindow.h"
#include "gui/printing/GridPageLayout.h"
#include "gui/printing/PdfFile.h"
#include "gui/printing/PrintedGrid.h"
#include "gui/printing/SystemPrinters.h"
#include "gui/reports/PrintedReports.h"
#include "gui/stock/StockListArea.h"
#include "storage/TextForms.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

namespace {

MainWindow &windowFor(int stockRecords)
{
    return benchWindow(benchFolder({stockRecords, 100, 500}));
}

// The system's preview window, as if a printer were installed.
class PreviewWithPrinter : public SystemPrinters {
public:
    using SystemPrinters::SystemPrinters;
    QStringList installedPrinters() const override { return {QStringLiteral("bench")}; }
};

void stockListPreview(benchmark::State &state)
{
    MainWindow &window = windowFor(int(state.range(0)));
    window.pageControl()->setCurrentIndex(0);
    SilentBoxes boxes;
    PreviewWithPrinter printers(boxes, &window);
    window.printedReports()->setPrinters(printers);
    int pages = 0;
    for (auto _ : state) {
        window.printedReports()->printStockList();
        QApplication::processEvents();
        pages = printers.previewWindow() ? printers.previewWindow()->pageCount() : 0;
    }
    state.counters["pages"] = pages;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
    if (printers.previewWindow())
        printers.previewWindow()->close();
}

void stockListLayout(benchmark::State &state)
{
    MainWindow &window = windowFor(int(state.range(0)));
    const std::shared_ptr<PrintedGrid> report =
        PrintedGrid::take(*window.stockList()->grid(), {QStringLiteral("Список товара на 26.01.2004")}, {});
    int pages = 0;
    double firstPageMs = 0;
    for (auto _ : state) {
        QBuffer pdf;
        pdf.open(QIODevice::WriteOnly);
        QPdfWriter writer(&pdf);
        writer.setResolution(96);
        writer.setPageLayout(PdfFile::defaultLayout());
        QElapsedTimer clock;
        clock.start();
        pages = GridPageLayout::paint(*report, writer, [&](int, int done) {
            if (done == 1)
                firstPageMs = double(clock.nsecsElapsed()) / 1e6;
        });
    }
    state.counters["pages"] = pages;
    state.counters["first_page_ms"] = firstPageMs;
    state.counters["pages_per_s"] = benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(stockListPreview)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(stockListLayout)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
