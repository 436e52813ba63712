// The server goes away while the main window is open on it, and comes back: each failed action
// says so once, naming the server, and the next action after the server is back reads again.

#include "EngineWindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"

#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <stdexcept>

class ServerLossTest : public EngineWindowTest<> {
    Q_OBJECT

    QToolButton *refreshButton() const { return window->findChild<QToolButton *>(QStringLiteral("SpeedButton15")); }
    QString serverName() const { return QStringLiteral("«%1:%2»").arg(server->host()).arg(server->port()); }
    // One error box, in Russian, naming the server.
    void verifyOneBoxNamingTheServer()
    {
        // A box posted for later would come now, and so would those of the reads in the background.
        QTest::qWait(100);
        waitForLists();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().kind, ScriptedMessageBoxes::Kind::Error);
        const QString text = boxes.shown.first().text.section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(text.startsWith(QStringLiteral("Нет связи с сервером базы данных %1.").arg(serverName()))
                     || text.startsWith(QStringLiteral("Не удалось подключиться к серверу базы данных %1.").arg(serverName())),
                 qPrintable(text));
    }
    // Paints the grid now, as the event loop would after a scroll, and returns the text of a cell.
    static QString paintedText(DataGrid *grid, int row, int column)
    {
        grid->tableView()->viewport()->repaint();
        return grid->model()->index(row, column).data().toString();
    }

private slots:
    void init() { makeTables(Engine::Server); }
    void cleanup()
    {
        closeWindow();
        // A test that failed halfway leaves the server stopped for the next.
        try {
            server->scalar(QStringLiteral("postgres"), QStringLiteral("SELECT 1"));
        } catch (const std::runtime_error &) {
            server->start();
        }
    }

    void refreshWhileTheServerIsAwayAndBack()
    {
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        tables->addStock(QStringLiteral("Одежда"), QStringLiteral("Пальто"), 1, 900);
        const int invoice =
            tables->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Магазин"), 200);
        tables->addLine(invoice, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        startWindow();
        QCOMPARE(window->stockLists().list.rowCount(), 2);

        server->stop();
        refreshButton()->click();
        verifyOneBoxNamingTheServer();
        // Each further press tries again and says so again, once.
        boxes.shown.clear();
        refreshButton()->click();
        verifyOneBoxNamingTheServer();
        boxes.shown.clear();
        refreshButton()->click();
        verifyOneBoxNamingTheServer();
        // The window still answers: its pages change and paint, and nothing else is reported.
        window->pageControl()->setCurrentIndex(1);
        window->pageControl()->setCurrentIndex(0);
        window->stockList()->grid()->tableView()->viewport()->repaint();
        QTest::qWait(50);
        QCOMPARE(boxes.shown.size(), 1);

        server->start();
        boxes.shown.clear();
        refreshButton()->click();
        waitForLists();
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(window->stockLists().list.rowCount(), 2);
        QCOMPARE(window->stockLists().categories.rowCount(), 2);
        QCOMPARE(window->invoiceLists().journal.rowCount(), 1);
        QCOMPARE(window->invoiceLists().lines.rowCount(), 1);
        QCOMPARE(window->stockList()->grid()->model()->rowCount(), 2);
    }

    void scrollingTheStockListWhileTheServerIsAway()
    {
        // More rows than the list reads at once: the last ones are read only when scrolled to.
        tables->exec(QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) "
                                    "SELECT 'к', 'товар ' || i, i, 1 FROM generate_series(1, 2000) AS i"));
        startWindow();
        DataGrid *grid = window->stockList()->grid();
        QTableView *view = grid->tableView();
        view->setFocus();
        const int grup = window->stockLists().list.fieldIndex(QStringLiteral("Grup"));
        QCOMPARE(paintedText(grid, 0, grup), QStringLiteral("товар 1"));

        server->stop();
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(paintedText(grid, 1999, grup), QString());
        QVERIFY2(boxes.shown.isEmpty(), "no box inside a paint");
        QTRY_COMPARE(boxes.shown.size(), 1);
        verifyOneBoxNamingTheServer();
        // Further pages of the same list wait for the next refresh instead of for the server again.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        QCOMPARE(paintedText(grid, 1000, grup), QString());
        QTest::qWait(50);
        waitForLists();
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(paintedText(grid, 0, grup), QStringLiteral("товар 1")); // what was read stays

        server->start();
        refreshButton()->click();
        waitForLists();
        QCOMPARE(boxes.shown.size(), 1);
        QCoreApplication::processEvents(); // the grid lays out the rows counted
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        // The paint asks for the last rows; they show once read.
        paintedText(grid, 1999, grup);
        waitForLists();
        QCOMPARE(paintedText(grid, 1999, grup), QStringLiteral("товар 2000"));
        QTest::qWait(50);
        waitForLists();
        QCOMPARE(boxes.shown.size(), 1);
    }
};

QTEST_MAIN(ServerLossTest)
#include "tst_serverloss.moc"
