/*
 * Keeps what window benchmarks share: one generated folder for each size, and at most one open
 * main window, reused while the same folder is asked for. The runner creates the application first
 * and destroys the window before it.
 */
#include "BenchWindow.h"

#include "LatencyProbe.h"
#include "ScriptedBoxes.h"
#include "gui/app/MainWindow.h"
#include "storage/Clock.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <tuple>

namespace {

// Members are destroyed in reverse order, so the window goes before the boxes and clock it was
// given.
struct OpenWindow {
    QString folder;
    SilentBoxes boxes;
    Clock clock;
    std::unique_ptr<MainWindow> window;
};

std::unique_ptr<OpenWindow> &openWindow()
{
    static std::unique_ptr<OpenWindow> open;
    return open;
}

} // namespace

const QString &benchFolder(const BenchSize &size)
{
    struct Folder {
        QTemporaryDir dir;
        // Initialized after dir, whose path it takes.
        QString path = dir.path();
    };
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Folder>> folders;
    auto &folder = folders[{size.stockRecords, size.headers, size.lines}];
    if (!folder) {
        folder = std::make_unique<Folder>();
        generateProgramFolder(folder->path, size);
    }
    return folder->path;
}

MainWindow &benchWindow(const QString &folder)
{
    auto &open = openWindow();
    if (!open || open->folder != folder) {
        // The old window must be gone before the new one is constructed.
        open.reset();
        open = std::make_unique<OpenWindow>();
        open->folder = folder;
        open->window = std::make_unique<MainWindow>(Places(folder), open->boxes, open->clock);
        open->window->show();
        if (!QTest::qWaitForWindowExposed(open->window.get()))
            std::fprintf(stderr, "the window was not shown\n");
    }
    return *open->window;
}

void closeBenchWindow()
{
    openWindow().reset();
}

int runWindowBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *reporter)
{
    // Qt reads the platform when the application is constructed, so this comes first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ProbedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window is held in a static, which would otherwise outlive the local app.
    openWindow().reset();
    return 0;
}
