#include "gui/app/Localization.h"
#include "gui/app/MainWindow.h"
#include "gui/widgets/MessageBoxes.h"
#include "import/ImportCommand.h"
#include "server/ServerSetupCommand.h"
#include "storage/Clock.h"
#include "storage/Failure.h"
#include "storage/ProgramLock.h"

#include <QApplication>
#include <QTextStream>

#include <functional>
#include <optional>

namespace {

// The places of this run of the executable; none when its program folder cannot be laid out,
// which is told.
std::optional<Places> placesOfThisRun(const std::function<void(const QString &)> &tell)
{
    try {
        return Places::forExecutableFolder(QCoreApplication::applicationDirPath());
    } catch (const Failure &failure) {
        tell(failure.message());
        return std::nullopt;
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The version the build was made as, from the one place the build keeps it.
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << "Zarvo " << ZARVO_VERSION << Qt::endl;
        return 0;
    }
    // "zarvo --import FOLDER": the conversion of the earlier program's tables without a window, so it
    // also runs where there is no display.
    if (argc >= 2 && qstrcmp(argv[1], "--import") == 0)
        return runImportCommandLine(argc, argv);
    // "zarvo --server-setup CONNECTION [FOLDER]": the tables made on a database server, and a folder's
    // records copied into them, without a window.
    if (argc >= 2 && qstrcmp(argv[1], "--server-setup") == 0)
        return runServerSetupCommandLine(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zarvo"));
    // The desktop finds the menu entry and the icon of the window by this name.
    QApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
    installRussian(app);

    QtMessageBoxes boxes;
    const std::optional<Places> places = placesOfThisRun([&boxes](const QString &message) { boxes.error(message); });
    if (!places)
        return 1;
    ProgramLock lock(*places);
    if (!lock.acquire()) {
        boxes.error(lock.refusal());
        return 1;
    }
    Clock clock;
    MainWindow window(*places, boxes, clock);
    boxes.setParent(&window);
    window.show();
    return QApplication::exec();
}
