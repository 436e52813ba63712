/*
 * Turns the command line into one run of the server setup and an exit status. The outer function
 * checks the arguments and opens the streams; the inner one parses the connection string, checks
 * the folder, runs the setup and then checks the resulting tables through Database. Exceptions
 * from these steps end as text on err and status 1, while bad arguments or a bad folder give 2
 * before the setup starts.
 */
#include "server/ServerSetupCommand.h"

#include "server/ServerSetup.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/ServerConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QTextStream>

namespace {

QString usage()
{
    return QObject::tr("Вызов: zarvo --server-setup \"СТРОКА ПОДКЛЮЧЕНИЯ\" [ПАПКА]\n"
                       "Создаёт таблицы программы в пустой базе данных сервера, которую называет строка подключения "
                       "libpq (например, \"host=db.example dbname=zarvo user=zarvo\"), и переносит в них записи таблиц "
                       "ZarvoBase.DB, Invoice1.DB и Invoice2.DB папки, если она указана.\n"
                       "Пароля в строке нет: его берут из файла ~/.pgpass или из файла служб pg_service.conf.");
}

} // namespace

int runServerSetupCommand(const QString &connection, const QString &folder, QTextStream &out, QTextStream &err)
{
    // Declared outside the try so that the code after the handlers can still name the server; it
    // stays empty when parsing the connection string throws.
    QString server;
    try {
        const ServerConnection parsed = ServerConnection::parse(connection);
        server = parsed.serverName();
        // An empty folder means tables without records, so it skips this test; a path to an
        // ordinary file fails it just as a missing one does.
        if (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
            err << QObject::tr("Папка «%1» не найдена.").arg(folder) << Qt::endl;
            return 2;
        }
        ServerSetup setup(parsed, folder);
        // Qt::endl flushes, so each progress line appears as soon as it is reported.
        const ServerSetup::Summary summary = setup.run([&out](const QString &line) { out << line << Qt::endl; });
        if (folder.isEmpty())
            out << QObject::tr("Готово: на сервере базы данных «%1» созданы таблицы программы, записей в них нет.").arg(server)
                << Qt::endl;
        else
            out << QObject::tr("Готово: на сервере базы данных «%1» созданы таблицы программы, перенесено записей %2 из "
                               "папки «%3».")
                       .arg(server)
                       .arg(summary.rows)
                       .arg(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
                << Qt::endl;
        // The tables as every workstation will find them at its start.
        const Database::ServerCheck check = Database::checkServer(parsed);
        // The setup has already committed here, so this return bypasses the closing message that
        // nothing was changed.
        if (check.result != Database::ServerCheck::Result::Ready) {
            err << QObject::tr("Ошибка: %1").arg(check.message) << Qt::endl;
            return 1;
        }
        out << check.message << Qt::endl;
        return 0;
    } catch (const Failure &failure) {
        err << QObject::tr("Ошибка: %1").arg(failure.message()) << Qt::endl;
    } catch (const std::exception &exception) {
        err << QObject::tr("Ошибка: %1").arg(QString::fromLocal8Bit(exception.what())) << Qt::endl;
    }
    if (!server.isEmpty())
        err << QObject::tr("На сервере базы данных «%1» ничего не изменено.").arg(server) << Qt::endl;
    return 1;
}

int runServerSetupCommandLine(int argc, char **argv)
{
    // Must exist before arguments() is called, which reads the list from the application object.
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    // zarvo --server-setup CONNECTION [FOLDER]; no option of its own (a folder whose name starts
    // with "-" is written as ./-name).
    bool wellFormed = arguments.size() == 3 || arguments.size() == 4;
    // Starts at 2 to skip the program name and --server-setup itself: a folder given as "-old"
    // ends in the usage text, "./-old" passes.
    for (int i = 2; i < arguments.size(); ++i)
        wellFormed = wellFormed && !arguments.at(i).startsWith(QLatin1Char('-'));
    if (!wellFormed) {
        err << usage() << Qt::endl;
        return 2;
    }
    // With three arguments value(3) yields an empty string, which selects the setup without a
    // folder.
    return runServerSetupCommand(arguments.at(2), arguments.value(3), out, err);
}
