// Reads that fail while the program is shown: another workstation holds a table file past the
// busy timeout while the user scrolls the stock list or moves in the journal.

#include "FixedClock.h"
#include "ScriptedMessageBoxes.h"
#include "TableLock.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/RecordSetModel.h"
#include "gui/widgets/TextEdit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

class ReadFailuresTest : public WindowTest<> {
    Q_OBJECT

    void start()
    {
        startWindow();
        // Another workstation's lock is waited for briefly, so the test need not wait long.
        window->database().setBusyTimeout(100ms);
    }
    static QString busy(const QString &path)
    {
        return QStringLiteral("База данных занята другой рабочей станцией: таблица «%1».").arg(path);
    }
    // Paints the grid now, as the event loop would after a scroll, and returns the text of a cell.
    static QString paintedText(DataGrid *grid, int row, int column)
    {
        grid->tableView()->viewport()->repaint();
        return grid->model()->index(row, column).data().toString();
    }

private slots:
    void init() { makeFolder(); }
    void cleanup() { closeWindow(); }

    void scrollingTheStockListWhileItsFileIsLocked()
    {
        // More rows than the list reads at once: the last ones are read only when scrolled to.
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                                    "INSERT INTO ZarvoBase (Name, Grup, Kol, Price) SELECT 'к', 'товар ' || i, i, 1 FROM n"));
        start();
        DataGrid *grid = window->stockList()->grid();
        QTableView *view = grid->tableView();
        view->setFocus();
        const int grup = window->stockLists().list.fieldIndex(QStringLiteral("Grup"));
        QCOMPARE(paintedText(grid, 0, grup), QStringLiteral("товар 1"));

        const QString path = folder->dataFile(QStringLiteral("ZarvoBase.DB"));
        TableLock lock(path, TableLock::Kind::Exclusive);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(window->stockLists().list.currentRow(), 1999);
        // The paint asks the background for the last rows and shows them empty meanwhile.
        QCOMPARE(paintedText(grid, 1999, grup), QString());
        QVERIFY2(window->stockLists().list.isBusy(), "the paint has asked for the last rows");
        QVERIFY2(boxes.shown.isEmpty(), "no box inside a paint");
        // Once the read has waited for the lock in vain, its failure is reported once.
        QTRY_COMPARE(boxes.errors(), QStringList{busy(path)});
        QVERIFY2(!window->stockLists().list.rowAvailable(1999), "the last rows were not read");
        QCOMPARE(paintedText(grid, 1999, grup), QString());
        // Further pages of the same list wait for the next refresh instead of for the lock again.
        QTest::keyClick(view, Qt::Key_PageUp);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        QCOMPARE(paintedText(grid, 1000, grup), QString());
        QVERIFY2(!window->stockLists().list.isBusy(), "nothing asked of the list before the next refresh");
        QTest::qWait(50);
        waitForLists();
        QCOMPARE(boxes.errors().size(), 1);
        QCOMPARE(paintedText(grid, 0, grup), QStringLiteral("товар 1")); // what was read stays

        lock.release();
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT SUM(Kol) FROM ZarvoBase")).toInt(),
                 2000 * 2001 / 2);
        // A click on a row that could not be read reads it, and the list shows it again.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1999, grup)).center());
        QCOMPARE(window->currentRecordPanel()->nameEdit()->text(), QStringLiteral("товар 2000"));
        QCOMPARE(paintedText(grid, 1999, grup), QStringLiteral("товар 2000"));
        // The refresh button reads the whole list again.
        window->findChild<QToolButton *>(QStringLiteral("SpeedButton15"))->click();
        waitForLists();
        QCoreApplication::processEvents(); // the grid lays out the rows counted
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
        view->viewport()->repaint();
        QVERIFY(window->stockLists().list.rowAvailable(1000));
        waitForLists();
        QCOMPARE(grid->model()->index(1000, grup).data().toString(), QStringLiteral("товар 1001"));
        QTest::qWait(50);
        waitForLists();
        QCOMPARE(boxes.errors().size(), 1);
    }

    void droppingDownAFilterListWhileTheStockFileIsLocked()
    {
        // A list longer than one read: its last values are read only when the list shows them.
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<600) "
                                    "INSERT INTO ZarvoBase (Name, Grup, Kol, Price) "
                                    "SELECT 'Категория ' || (1000 + i), 'товар', 1, 1 FROM n"));
        start();
        QComboBox *categories = nullptr;
        for (auto *combo : window->stockList()->grid()->findChildren<QComboBox *>()) {
            auto *model = qobject_cast<RecordSetModel *>(combo->model());
            if (model && &model->recordSet() == &window->stockLists().categories)
                categories = combo;
        }
        QVERIFY(categories);

        const QString path = folder->dataFile(QStringLiteral("ZarvoBase.DB"));
        TableLock lock(path, TableLock::Kind::Exclusive);
        categories->showPopup();
        categories->view()->scrollToBottom();
        categories->view()->viewport()->repaint();
        QVERIFY2(boxes.shown.isEmpty(), "no box inside a paint");
        QTRY_COMPARE(boxes.errors(), QStringList{busy(path)});
        categories->hidePopup();

        lock.release();
        window->findChild<QToolButton *>(QStringLiteral("SpeedButton15"))->click();
        waitForLists();
        categories->showPopup();
        // The list shown asks for its last values as it scrolls to them; they come a moment later.
        categories->view()->scrollToBottom();
        categories->view()->viewport()->repaint();
        waitForLists();
        QCOMPARE(categories->view()->model()->index(599, 0).data().toString(), QStringLiteral("Категория 1600"));
        categories->hidePopup();
        QCOMPARE(boxes.errors().size(), 1);
    }

    void movingInTheJournalWhileItsLinesAreLocked()
    {
        for (int invoice = 1; invoice <= 3; ++invoice) {
            const int code = folder->addHeader(QStringLiteral("2004-01-2%1 10:00:00").arg(invoice), QStringLiteral("А"),
                                               QStringLiteral("Б"), invoice);
            folder->addLine(code, QStringLiteral("к"), QStringLiteral("накладная %1, первая").arg(invoice), 1, 1);
            folder->addLine(code, QStringLiteral("к"), QStringLiteral("накладная %1, вторая").arg(invoice), 1, 1);
        }
        start();
        window->pageControl()->setCurrentIndex(1);
        DataGrid *lines = window->journal()->linesGrid();
        QTableView *journal = window->journal()->journalGrid()->tableView();
        QTRY_VERIFY(journal->hasFocus());
        waitForLists();
        QCOMPARE(lines->model()->rowCount(), 2);

        const QString path = folder->dataFile(QStringLiteral("Invoice2.DB"));
        TableLock lock(path, TableLock::Kind::Exclusive);
        QTest::keyClick(journal, Qt::Key_Up);
        QCOMPARE(window->invoiceLists().journal.currentRow(), 1);
        QCOMPARE(lines->model()->rowCount(), 0);
        QVERIFY2(boxes.shown.isEmpty(), "no box inside the key press");
        QTRY_COMPARE(boxes.errors(), QStringList{busy(path)});
        QTest::keyClick(journal, Qt::Key_Up);
        QCOMPARE(window->invoiceLists().journal.currentRow(), 0);
        QTest::qWait(50);
        waitForLists();
        QCOMPARE(boxes.errors().size(), 1);

        lock.release();
        QCOMPARE(folder->scalar(QStringLiteral("Invoice2.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice2")).toInt(), 6);
        // The next move reads the lines again.
        QTest::keyClick(journal, Qt::Key_Down);
        waitForLists();
        QCOMPARE(lines->model()->rowCount(), 2);
        const int grup = window->invoiceLists().lines.fieldIndex(QStringLiteral("Grup"));
        QCOMPARE(paintedText(lines, 1, grup), QStringLiteral("накладная 2, вторая"));
        QCOMPARE(boxes.errors().size(), 1);
    }
};

QTEST_MAIN(ReadFailuresTest)
#include "tst_readfailures.moc"
