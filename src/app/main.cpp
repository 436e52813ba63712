#include "app/Localization.h"
#include "app/MainWindow.h"
#include "app/ProgramLock.h"
#include "storage/Clock.h"
#include "widgets/MessageBoxes.h"

#include <QApplication>

int main(int argc, char **argv)
{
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
