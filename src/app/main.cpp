#include "app/Localization.h"
#include "app/MainWindow.h"
#include "app/ProgramLock.h"
#include "import/ImportCommand.h"
#include "storage/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>
#include <QTextStream>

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
    const Places places(QCoreApplication::applicationDirPath());
    ProgramLock lock(places);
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
    if (argc >= 2 && qstrcmp(argv[1], "--import") == 0)
        return importFromCommandLine(argc, argv);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zarvo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zarvo"));
    installRussian(app);

    QtMessageBoxes boxes;
    const Places places(QApplication::applicationDirPath());
    ProgramLock lock(places);
    if (!lock.acquire()) {
        boxes.error(lock.refusal());
        return 1;
    }
    Clock clock;
    MainWindow window(places, boxes, clock);
    boxes.setParent(&window);
    window.show();
    return QApplication::exec();
}
