// Writes through the window that another workstation or the file system holds up: the wait
// cursor shows while they wait, and a failure says why in plain Russian.

#include "FixedClock.h"
#include "ReadOnlyFile.h"
#include "ScriptedMessageBoxes.h"
#include "TableLock.h"
#include "TypeText.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/TextEdit.h"

#include <QGuiApplication>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Message boxes that also note the cursor each box is shown with.
class CursorNotingBoxes : public ScriptedMessageBoxes {
public:
    // Each override notes the cursor before it hands the call to the base class, so the reading is
    // taken at the moment the box is asked for. Arguments and result pass through unchanged.
    void inform(const QString &text) override
    {
        note();
        ScriptedMessageBoxes::inform(text);
    }
    void error(const QString &text) override
    {
        note();
        ScriptedMessageBoxes::error(text);
    }
    bool confirm(const QString &text, Buttons buttons) override
    {
        note();
        return ScriptedMessageBoxes::confirm(text, buttons);
    }
    // One entry for each inform, error or confirm call, in call order; true means the wait cursor
    // was set. A test that wants only the boxes of one click clears the list just before that
    // click.
    QList<bool> waitCursorAtBox;

private:
    void note()
    {
        // overrideCursor() returns null while no override is set, so the pointer is tested first
        // and the normal cursor counts as false.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        waitCursorAtBox << (cursor && cursor->shape() == Qt::WaitCursor);
    }
};

// WriteLock is a lock taken once the invoice is assembled; ReadOnly is set on the file before the
// window starts.
enum class Hold { WriteLock, ReadOnly };

// %1 is the file's path.
const QString busy = QStringLiteral("База данных занята другой рабочей станцией: таблица «%1».");
const QString readOnly = QStringLiteral("Файл «%1» открыт только для чтения.");

} // namespace

// The macro has to stand at global scope, outside the unnamed namespace. Without it Hold could not
// travel through the test table's columns and QFETCH.
Q_DECLARE_METATYPE(Hold)

class WriteFailuresTest : public WindowTest<CursorNotingBoxes> {
    Q_OBJECT

    int tea = 0;

    PendingInvoicePanel *invoice() const { return window->pendingInvoice(); }
    CurrentRecordPanel *panel() const { return window->currentRecordPanel(); }
    QString path(const char *file) const { return folder->dataFile(QString::fromLatin1(file)); }
    // The table name is put into the SQL text because SQL parameters can stand for values only,
    // not for table names.
    int count(const char *file, const char *table) const
    {
        return folder->scalar(QString::fromLatin1(file), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
            .toInt();
    }

    // The window must be active before an editor in it can take the keyboard focus. The busy
    // timeout is cut to 100 ms so that a write meeting a held lock gives up soon.
    void start()
    {
        startWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->database().setBusyTimeout(100ms);
    }
    // A button hidden in the current mode fails here under its object name, before the click.
    void click(QToolButton *button)
    {
        QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void enterText(QLineEdit *editor, const QString &text)
    {
        editor->setFocus();
        replaceText(editor, text);
    }
    // Receipt mode with one line of the stock record, sender and recipient filled in.
    void assembleReceipt()
    {
        click(invoice()->receiptButton());
        // The record starts with 4 in stock, so a receipt of 6 that got through would leave 10 and
        // could not pass the later check for 4.
        enterText(panel()->quantityEdit(), QStringLiteral("6"));
        click(panel()->addLineButton());
        enterText(invoice()->senderEdit(), QStringLiteral("Поставщик"));
        enterText(invoice()->recipientEdit(), QStringLiteral("Склад"));
        // No box may appear while assembling; the posting test later expects its own box to be the
        // only one.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

private slots:
    // Runs before every data row. The window is not started here because a test may first have to
    // change the files it opens.
    void init()
    {
        makeFolder();
        tea = folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
    }
    void cleanup() { closeWindow(); }

    void aPostingThatCannotWriteSaysWhy_data()
    {
        QTest::addColumn<Hold>("hold");
        QTest::addColumn<QString>("cause");
        QTest::newRow("stock table written by another workstation") << Hold::WriteLock << busy;
        QTest::newRow("read-only stock table") << Hold::ReadOnly << readOnly;
    }
    void aPostingThatCannotWriteSaysWhy()
    {
        QFETCH(Hold, hold);
        QFETCH(QString, cause);
        // Declared outside the if so that the object lives until the test function ends, past the
        // posting and its checks.
        std::unique_ptr<ReadOnlyFile> readOnlyFile;
        if (hold == Hold::ReadOnly) {
            readOnlyFile = std::make_unique<ReadOnlyFile>(path("ZarvoBase.DB"));
            // Some users, such as root, can write in spite of file permissions; the case cannot be
            // set up then, and the row is skipped.
            if (!readOnlyFile->isReadOnly())
                QSKIP("this file system cannot make a file read-only for this user");
        }
        start();
        assembleReceipt();
        // ID, quantity and price joined into one text, so a change to any of them shows in the
        // comparison at the end.
        const QStringList linesBefore = {
            folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT ID || '|' || Kol || '|' || Price FROM Temp"))
                .toString()};
        // Taken only after the invoice is assembled, so that the posting is what meets the lock.
        // In the read-only row it stays null.
        std::unique_ptr<TableLock> lock;
        if (hold == Hold::WriteLock)
            lock = std::make_unique<TableLock>(path("ZarvoBase.DB"), TableLock::Kind::Write);

        click(invoice()->postButton());
        // Comparing the whole list also proves that a single error box was shown: the general
        // failure on its first line, the cause with the file's path on the second.
        QCOMPARE(boxes.errors(),
                 QStringList{InvoiceMessages::postingFailed() + QLatin1Char('\n') + cause.arg(path("ZarvoBase.DB"))});
        QCOMPARE(boxes.waitCursorAtBox, QList<bool>{true}); // the box came while the posting waited
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // The lock goes before the checks below read the same table; on a null pointer reset()
        // does nothing.
        lock.reset();

        // Nothing stored, and the pending invoice is as it was.
        QCOMPARE(count("Invoice1.DB", "Invoice1"), 0);
        QCOMPARE(count("Invoice2.DB", "Invoice2"), 0);
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT Kol FROM ZarvoBase WHERE ID=?"), {tea})
                     .toDouble(),
                 4.0);
        QCOMPARE(invoice()->mode(), InvoiceMode::Receipt);
        QCOMPARE(invoice()->senderEdit()->text(), QStringLiteral("Поставщик"));
        QCOMPARE(invoice()->recipientEdit()->text(), QStringLiteral("Склад"));
        QCOMPARE(
            QStringList{
                folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT ID || '|' || Kol || '|' || Price FROM Temp"))
                    .toString()},
            linesBefore);
    }

    void otherWritesThatWaitSayWhy_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message"); // %1: the cause, that the file is busy
        QTest::newRow("writing the record back") << "SpeedButton6"
                                                 << "ZarvoBase.DB"
                                                 << "%1";
        QTest::newRow("adding a line") << "SpeedButton8"
                                       << "Temp.db"
                                       << "%1";
        QTest::newRow("removing a line") << "SpeedButton7"
                                         << "Temp.db" << InvoiceMessages::nothingToRemove() + QStringLiteral("\n%1");
    }
    void otherWritesThatWaitSayWhy()
    {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QString, message);
        start();
        if (button == QLatin1String("SpeedButton6")) {
            enterText(panel()->nameEdit(), QStringLiteral("Чёрный"));
            boxes.answers = {true}; // "Применить изменения?"
        } else {
            click(invoice()->receiptButton());
            // Removing needs a line to work on, so one is added while the table is still free.
            if (button == QLatin1String("SpeedButton7"))
                click(panel()->addLineButton());
        }
        const QString before = folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT COUNT(*) FROM Temp")).toString();
        TableLock lock(folder->dataFile(file), TableLock::Kind::Write);
        click(window->findChild<QToolButton *>(button));
        // Two fillings, from the inside out: the path goes into the busy text, then that text
        // replaces %1 in the row's message. For SpeedButton7 it follows the nothing-to-remove
        // line.
        QCOMPARE(boxes.errors(), QStringList{message.arg(busy.arg(folder->dataFile(file)))});
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        lock.release();
        QCOMPARE(folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT Grup FROM ZarvoBase")).toString(),
                 QStringLiteral("Зелёный"));
        QCOMPARE(folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT COUNT(*) FROM Temp")).toString(), before);
    }

    void writesShowTheWaitCursorUntilTheyEnd_data()
    {
        // Each asks or tells the user something while it writes: the box notes the cursor.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::newRow("writing back a record deleted elsewhere")
            << "SpeedButton6"
            << "Запись не изменена: её больше нет в таблице (возможно, её удалили на другом рабочем месте).";
        QTest::newRow("adding a line at a new price") << "SpeedButton8" << InvoiceMessages::newPriceQuestion();
        QTest::newRow("removing from an empty invoice") << "SpeedButton7" << InvoiceMessages::nothingToRemove();
    }
    void writesShowTheWaitCursorUntilTheyEnd()
    {
        QFETCH(QString, button);
        QFETCH(QString, box);
        start();
        if (button == QLatin1String("SpeedButton6")) {
            enterText(panel()->nameEdit(), QStringLiteral("Чёрный"));
            // Deleted after the window has loaded the record and the edit is typed, so the
            // write-back finds no row to change.
            folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {tea});
            boxes.answers = {true};
        } else {
            click(invoice()->receiptButton());
            // The record's price is 2.5, so 3 brings up the new-price question when a line is
            // added. In the removing row no line is added, and the invoice stays empty.
            enterText(panel()->priceEdit(), QStringLiteral("3"));
            boxes.answers = {true};
        }
        // Both lists are emptied together so that first() and last() below speak only of boxes
        // from the click.
        boxes.waitCursorAtBox.clear();
        boxes.shown.clear();
        click(window->findChild<QToolButton *>(button));
        // Writing back shows two boxes, the question and then the message, so the one raised
        // during the write is the last; its cursor notes read false, true.
        QCOMPARE(boxes.texts().last(), box);
        QCOMPARE(boxes.waitCursorAtBox.last(), true);
        if (button == QLatin1String("SpeedButton6"))
            QCOMPARE(boxes.waitCursorAtBox.first(), false); // the question before the write has the normal cursor
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }
};

// Supplies main() with an application object and runs the private slots. The .moc file is included
// after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(WriteFailuresTest)
#include "tst_writefailures.moc"
