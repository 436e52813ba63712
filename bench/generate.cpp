// zarvo_generate <program folder> [stock records] [invoice headers] [invoice lines]
// Makes a program folder full of data, for benchmarks and for trying the program on a large stock.

#include "BenchData.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zarvo_generate <program folder> [stock records] [headers] [lines]\n");
        return 2;
    }
    BenchSize size;
    if (args.size() > 2) size.stockRecords = args.at(2).toInt();
    if (args.size() > 3) size.headers = args.at(3).toInt();
    if (args.size() > 4) size.lines = args.at(4).toInt();
    try {
        generateProgramFolder(args.at(1), size);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
