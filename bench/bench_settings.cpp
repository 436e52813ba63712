// Start-up to the window shown and its close, over a settings file whose layout block has N lines:
// a block the program can read (the stock grid's columns, most of them no longer there) and one it
// cannot; beside the settings file alone read, its block taken and written back.

#include "BenchWindow.h"

#include "ScriptedBoxes.h"
#include "gui/app/MainWindow.h"
#include "settings/IniFile.h"
#include "storage/Clock.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

enum class Block { Readable, Unreadable };

QByteArray settingsWithBlock(int lines, Block kind)
{
    QByteArray text = "[TForm1]\r\nFormVersion=0\r\nCheckBox9_Checked=True\r\n";
    int number = 0;
    const auto line = [&](const QByteArray &content) {
        text += "Line" + QByteArray::number(number++) + "='" + content + "'\r\n";
    };
    if (kind == Block::Readable) {
        for (const char *open : {"object TForm1", "  object PageControl1", "    object TabSheet1", "      object SecretPanel2",
                                 "        object DBGridEh1"})
            line(open);
        while (number < lines - 5)
            line("          Columns.Gone" + QByteArray::number(number) + ".Width = 80");
        for (const char *close : {"        end", "      end", "    end", "  end", "end"})
            line(close);
    } else {
        while (number < lines)
            line("  filler " + QByteArray::number(number));
    }
    text += "Other=kept\r\n";
    return text;
}

void writeSettings(const QString &folder, const QByteArray &bytes)
{
    QFile file(Places(folder).settingsFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

void startAndClose(benchmark::State &state, Block kind)
{
    const QString folder = benchFolder({1000, 1000, 5000});
    const QByteArray settings = settingsWithBlock(int(state.range(0)), kind);
    SilentBoxes boxes;
    Clock clock;
    for (auto _ : state) {
        state.PauseTiming();
        writeSettings(folder, settings);
        state.ResumeTiming();
        MainWindow window{Places(folder), boxes, clock};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("window not shown");
        window.close();
    }
}

void startAndCloseReadableBlock(benchmark::State &state)
{
    startAndClose(state, Block::Readable);
}

void startAndCloseUnreadableBlock(benchmark::State &state)
{
    startAndClose(state, Block::Unreadable);
}

// The settings file alone: parsed, its block read, a block of ten lines written back, encoded.
void settingsFileAlone(benchmark::State &state)
{
    const QByteArray settings = settingsWithBlock(int(state.range(0)), Block::Readable);
    const QString section = QStringLiteral("TForm1");
    const QStringList shortBlock(10, QStringLiteral("'  line'"));
    for (auto _ : state) {
        IniFile ini = IniFile::parse(settings);
        benchmark::DoNotOptimize(ini.numberedStrings(section, QStringLiteral("Line")));
        ini.setNumberedValues(section, QStringLiteral("Line"), shortBlock);
        benchmark::DoNotOptimize(ini.toBytes());
    }
}

} // namespace

BENCHMARK(startAndCloseReadableBlock)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(startAndCloseUnreadableBlock)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(settingsFileAlone)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runWindowBenchmarks(argc, argv);
}
