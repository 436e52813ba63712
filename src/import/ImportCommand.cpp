/*
 * Runs the table import from a terminal and turns its outcome into an exit status. The outer
 * function creates the application object, checks the argument count, takes the program lock and
 * holds it while the inner one works. The inner function first finishes a replacement left by an
 * interrupted run, then starts the import, which calls back into a progress printer as rows are
 * converted. Results go to one stream and errors to the other.
 */
#include "import/ImportCommand.h"

#include "import/ParadoxImport.h"
#include "storage/Clock.h"
#include "storage/Failure.h"
#include "storage/Places.h"
#include "storage/ProgramLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTextStream>

namespace {

// Progress on the terminal: a line when a table begins, one for every tenth of a large one, one
// when it is done.
class TerminalProgress : public ImportProgress {
public:
    explicit TerminalProgress(QTextStream &out) : m_out(out) {}

    bool report(const ImportStep &step) override
    {
        // A new file name marks the start of a table, so the count of tenths starts again with it.
        if (step.file != m_file) {
            m_file = step.file;
            m_nextTenth = 1;
            m_out << QObject::tr("[%1/%2] %3: записей %4")
                         .arg(QString::number(step.table), QString::number(step.tables), step.file, QString::number(step.rows))
                  << Qt::endl;
        }
        // Tables under 10000 rows get no lines in between. With 25000 rows the first line comes at
        // the first report of 2500 rows or more, the next at 5000. The full count is left to
        // tableDone(), which also keeps the import's closing report, where rowsDone equals rows,
        // from printing anything.
        if (step.rows >= 10000 && step.rowsDone * 10 >= step.rows * m_nextTenth && step.rowsDone < step.rows) {
            m_out << QObject::tr("      %1 из %2").arg(step.rowsDone).arg(step.rows) << Qt::endl;
            ++m_nextTenth;
        }
        // False would cancel the import; the terminal offers no way to ask for that.
        return true;
    }
    void tableDone(const ImportStep &step) override
    {
        m_out << QObject::tr("      преобразовано и проверено: %1").arg(step.rows) << Qt::endl;
    }

private:
    QTextStream &m_out;
    QString m_file;
    qint64 m_nextTenth = 1;
};

} // namespace

int runImportCommand(const QString &folder, const Clock &clock, QTextStream &out, QTextStream &err)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        err << QObject::tr("Папка «%1» не найдена.").arg(folder) << Qt::endl;
        return 2;
    }
    const ImportPlaces places = ImportPlaces::ofTablesFolder(info.absoluteFilePath());
    const QDir tables(places.databaseFolder);
    try {
        // The import makes this call too but drops the result; making it here first lets the user
        // be told that an earlier replacement was finished.
        if (ParadoxImport::completeInterrupted(places.databaseFolder))
            out << QObject::tr("Замена таблиц, прерванная в прошлый раз, завершена.") << Qt::endl;
        ParadoxImport import(places, clock.today());
        TerminalProgress progress(out);
        const ImportSummary summary = import.run(progress);
        // An empty summary means nothing needed converting. All three main tables must then be
        // present, or the folder is reported as holding no tables of the program, with status 1.
        if (summary.tables.isEmpty()) {
            for (const char *name : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"}) {
                if (!QFileInfo::exists(tables.filePath(QString::fromLatin1(name)))) {
                    err << QObject::tr("В папке «%1» нет таблиц программы.").arg(places.databaseFolder) << Qt::endl;
                    return 1;
                }
            }
            out << QObject::tr("Таблицы папки «%1» уже в формате программы: преобразовывать нечего.").arg(places.databaseFolder)
                << Qt::endl;
            return 0;
        }
        out << QObject::tr("Готово: преобразовано файлов %1, записей %2.").arg(summary.tables.size()).arg(summary.rows)
            << Qt::endl;
        for (const QString &table : summary.tables)
            out << QStringLiteral("      ") << table << Qt::endl;
        if (const QString note = summary.linesWithoutInvoiceNote(); !note.isEmpty())
            out << note << Qt::endl;
        for (const QString &kept : summary.keptIn)
            out << QObject::tr("Копии прежних таблиц: %1").arg(kept) << Qt::endl;
        return 0;
    } catch (const Failure &failure) {
        // Both handlers fall through to the final return, so a failure in finishing the old
        // replacement or in the new import gives status 1.
        err << QObject::tr("Ошибка: %1").arg(failure.message()) << Qt::endl;
    } catch (const std::exception &exception) {
        err << QObject::tr("Ошибка: %1").arg(QString::fromLocal8Bit(exception.what())) << Qt::endl;
    }
    return 1;
}

int runImportCommandLine(int argc, char **argv)
{
    // The application object must exist before the arguments and the executable's folder are asked
    // for.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    // The program's own name counts as an argument, so a proper call has three and the folder is
    // at index 2.
    if (arguments.size() != 3) {
        err << QObject::tr("Вызов: zarvo --import ПАПКА") << Qt::endl;
        return 2;
    }
    try {
        const Places places = Places::forExecutableFolder(QCoreApplication::applicationDirPath());
        // A local of this function, so it stays in place until the import has returned its status.
        ProgramLock lock(places);
        if (!lock.acquire()) {
            err << lock.refusal() << Qt::endl;
            return 1;
        }
        const Clock clock;
        return runImportCommand(arguments.at(2), clock, out, err);
    } catch (const Failure &failure) {
        err << failure.message() << Qt::endl;
        return 1;
    }
}
