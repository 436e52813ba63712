#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/WaitCursor.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void aBoxHasTheNormalCursorWhileAHandlerWaits()
    {
        QtMessageBoxes boxes;
        const WaitCursor waiting;
        Qt::CursorShape shapeAtBox = Qt::WaitCursor;
        QString shownText;
        // The box is modal: its own event loop closes it once it is up.
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shownText = box->text();
            shapeAtBox = QApplication::overrideCursor()->shape();
            box->accept();
        });
        boxes.error(QStringLiteral("Ошибка"));
        QCOMPARE(shownText, QStringLiteral("Ошибка"));
        QCOMPARE(shapeAtBox, Qt::ArrowCursor);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor); // back for the rest of the wait
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "tst_messageboxes.moc"
