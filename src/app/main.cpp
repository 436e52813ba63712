#include "app/Localization.h"
#include "app/MainWindow.h"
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
    Clock clock;
    TForm1 window(Places(QApplication::applicationDirPath()), boxes, clock);
    boxes.setParent(&window);
    window.show();
    return QApplication::exec();
}
