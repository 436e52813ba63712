// zarvo_generate [program folder [stock records [invoices [invoice lines]]]]
// Fills the empty tables of a program folder with sample data, to try the program. It lies beside
// the program, and without a folder it fills the program folder the program beside it uses: the
// folder it lies in, or the user's data folder where it is installed.

#include "SampleData.h"

#include "storage/Failure.h"
#include "storage/Places.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>
#include <optional>

namespace {

// The counts come from a default SampleSize, so the help follows the defaults that main() really
// uses.
QString usage()
{
    const SampleSize defaults;
    return QStringLiteral("Использование: zarvo_generate [папка программы [товаров [накладных [строк накладных]]]]\n"
                          "Заполняет пустые таблицы папки программы (Data/ZarvoBase.DB, Data/Invoice1.DB, Data/Invoice2.DB)\n"
                          "образцом товаров и накладных, чтобы попробовать программу. Без папки заполняет папку,\n"
                          "в которой лежит сам (у установленной программы — папку данных пользователя).\n"
                          "По умолчанию: %1 товаров, %2 накладных, %3 строк накладных.\n"
                          "Таблицы, в которых уже есть записи, не изменяются.\n")
        .arg(defaults.stockRecords)
        .arg(defaults.headers)
        .arg(defaults.lines);
}

// The text is converted to the locale's 8-bit encoding for the console; the temporary bytes live
// until fputs returns.
void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

// Gives no value for text that is not a whole number, overflows int or lies outside 0 to the
// maximum: "12x" and "-1" are refused, "0" is taken. Whether the counts fit together is checked
// later, in fillWithSampleData().
std::optional<int> count(const QString &argument)
{
    bool ok = false;
    const int value = argument.toInt(&ok);
    if (!ok || value < 0 || value > SampleSize::maximum)
        return std::nullopt;
    return value;
}

} // namespace

// Exit codes: 0 for help or a written sample, 2 for a wrong command line, 1 when filling fails.
// The arguments are checked before any table is opened.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, usage());
        return 0;
    }
    // A folder and three counts at most; this also keeps the index into counts below within its
    // three entries.
    if (args.size() > 4) {
        print(stderr, QStringLiteral("Слишком много аргументов.\n") + usage());
        return 2;
    }
    QString folder = args.isEmpty() ? QString() : QDir(args.first()).absolutePath();
    SampleSize size;
    // In the order of the command line after the folder. Counts not given keep their defaults:
    // with "dir 100" there are 100 stock records, 500 invoices and 3000 lines.
    int *const counts[] = {&size.stockRecords, &size.headers, &size.lines};
    for (int i = 1; i < int(args.size()); ++i) {
        const std::optional<int> value = count(args.at(i));
        if (!value) {
            print(stderr, QStringLiteral("«%1» — не число записей: нужно целое число от 0 до %2.\n")
                                  .arg(args.at(i))
                                  .arg(SampleSize::maximum)
                              + usage());
            return 2;
        }
        *counts[i - 1] = *value;
    }
    try {
        // An empty folder means none was given; the lookup is inside the try, so its exceptions
        // are reported too.
        if (folder.isEmpty())
            folder = Places::forExecutableFolder(QCoreApplication::applicationDirPath()).programFolder();
        // Counts valid one by one can still fail together: 50 invoices with 20 lines end in a
        // Failure, since each invoice needs a line.
        fillWithSampleData(folder, size, QDate::currentDate());
    } catch (const Failure &failure) {
        print(stderr, failure.message() + QStringLiteral("\nОбразец данных не записан, таблицы не изменены.\n"));
        return 1;
    } catch (const std::exception &error) {
        print(stderr,
              QString::fromLocal8Bit(error.what()) + QStringLiteral("\nОбразец данных не записан, таблицы не изменены.\n"));
        return 1;
    }
    // Reached only after fillWithSampleData() has committed.
    print(stdout, QStringLiteral("В папку «%1» записан образец данных: товаров %2, накладных %3, строк накладных %4.\n")
                      .arg(Places(folder).dataFolder())
                      .arg(size.stockRecords)
                      .arg(size.headers)
                      .arg(size.lines));
    return 0;
}
