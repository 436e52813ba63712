#include "app/Localization.h"
#include "app/MainWindow.h"
#include "app/ProgramLock.h"
#include "import/ImportCommand.h"
#include "storage/Clock.h"
#include "storage/Failure.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QTextStream>

#include <optional>

namespace {

// "zarvo --import FOLDER": the conversion of the earlier program's tables without a window, so it
// also runs where there is no display.
int importFromCommandLine(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        err << QObject::tr("Вызов: zarvo --import ПАПКА") << Qt::endl;
        return 2;
    }
    std::optional<Places> places;
    try {
        places = Places::forExecutableFolder(QCoreApplication::applicationDirPath());
    } catch (const Failure &failure) {
        err << failure.message() << Qt::endl;
        return 1;
    }
    ProgramLock lock(*places);
    if (!lock.acquire()) {
        err << lock.refusal() << Qt::endl;
        return 1;
    }
    const Clock clock;
    return runImportCommand(arguments.at(2), clock, out, err);
}

} // namespace

int main(int argc, char **argv)
{
    // The version the build was made as, from the one place the build keeps it.
    if (argc == 2 && qstrcmp(argv[1], "--version") == 0) {
        QTextStream(stdout) << "Zarvo " << ZARVO_VERSION << Qt::endl;
        return 0;
    }
    if (argc >= 2 && qstrcmp(argv[1], "--import") == 0)
        return importFromCommandLine(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zarvo"));
    // The desktop finds the menu entry and the icon of the window by this name.
    QApplication::setDesktopFileName(QStringLiteral(ZARVO_APP_ID));
    installRussian(app);

    QtMessageBoxes boxes;
    std::optional<Places> places;
    try {
        places = Places::forExecutableFolder(QApplication::applicationDirPath());
    } catch (const Failure &failure) {
        boxes.error(failure.message());
        return 1;
    }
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
