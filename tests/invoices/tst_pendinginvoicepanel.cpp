/*
 * Drives the pending invoice panel inside the real main window by clicks and typed text, then
 * checks visible controls, message boxes and database tables. A test first fills the folder with
 * stock and then calls start, because the window opens over what the folder holds. Boxes are
 * scripted: an answer must be queued in boxes.answers before the click that asks, and boxes.shown
 * collects what appeared. From there the path is the user's: begin a receipt or shipment, pick a
 * stock row, add it, fill in sender and recipient, post or close.
 */
#include "FixedClock.h"
#include "PickFromList.h"
#include "ScriptedMessageBoxes.h"
#include "TypeText.h"
#include "WindowTest.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/settings/SettingsArea.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/RecordSetModel.h"
#include "gui/widgets/TextEdit.h"
#include "storage/TextForms.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

// Needed for the InvoiceMode column of the first data table.
Q_DECLARE_METATYPE(InvoiceMode)

namespace {
// The editor takes the focus first, so leaving it later runs its exit handler.
void enterText(QLineEdit *editor, const QString &text)
{
    editor->setFocus();
    replaceText(editor, text);
}
} // namespace

// The helpers that use QVERIFY return void because the macro leaves the function with a plain
// return. The folder, the window and the scripted boxes come from the base class.
class PendingInvoicePanelTest : public WindowTest<> {
    Q_OBJECT

    PendingInvoicePanel *invoice() const { return window->pendingInvoice(); }
    CurrentRecordPanel *panel() const { return window->currentRecordPanel(); }

    void start()
    {
        startWindow();
        // Focus changes reach the editors only in an active window, and enterText and leave both
        // depend on them.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void clickRow(DataGrid *grid, int row, int column = 2)
    {
        QTableView *view = grid->tableView();
        // The rectangle is in viewport coordinates, so the click below goes to the viewport and
        // not to the view. A row that does not exist gives an invalid rectangle and fails here.
        const QRect cell = view->visualRect(view->model()->index(row, column));
        QVERIFY(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void click(QToolButton *button)
    {
        // A click also asserts that the current state offers the button; a hidden one fails with
        // its object name.
        QVERIFY2(button->isVisible(), qPrintable(button->objectName()));
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Moves the focus on, so that the editor's exit handler runs.
    void leave(QWidget *editor)
    {
        QVERIFY(editor->hasFocus());
        // The name editor serves as the target in every mode, since a read-only line edit still
        // accepts the focus.
        panel()->nameEdit()->setFocus();
        QVERIFY(!editor->hasFocus());
    }
    QString listOf(ComboTextEdit *editor) const
    {
        // The list offered by an editor is recognised by the name of the record set behind its
        // completer. The editor must have a completer; one over another kind of model gives an
        // empty name.
        auto *model = qobject_cast<RecordSetModel *>(editor->completer()->model());
        return model ? model->recordSet().name() : QString();
    }
    int pendingLines() const
    {
        // Counts the table itself, so lines that a filter hides from the grid are included.
        return folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT COUNT(*) FROM Temp")).toInt();
    }
    double stockKol(int id) const
    {
        return folder->scalar(QStringLiteral("ZarvoBase.DB"), QStringLiteral("SELECT Kol FROM ZarvoBase WHERE ID=?"), {id})
            .toDouble();
    }

    // Started over the folder's two stock records, both taken into a receipt.
    void receiveBothStockRecords()
    {
        // The stock must be in the folder before this call. The panel takes quantity and price
        // from the clicked row, so a record of 9 at 10 becomes a line worth 90 and no price
        // question appears.
        start();
        click(invoice()->receiptButton());
        for (int row : {0, 1}) {
            clickRow(window->stockList()->grid(), row);
            click(panel()->addLineButton());
        }
    }

private slots:
    void init() { makeFolder(); }
    void cleanup() { closeWindow(); }

    void eachStateShowsItsControls_data()
    {
        QTest::addColumn<InvoiceMode>("mode");
        QTest::newRow("idle") << InvoiceMode::Idle;
        QTest::newRow("receipt") << InvoiceMode::Receipt;
        QTest::newRow("shipment") << InvoiceMode::Shipment;
    }
    void eachStateShowsItsControls()
    {
        QFETCH(InvoiceMode, mode);
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        // A line left over from an earlier session, written before the window opens.
        folder->exec(QStringLiteral("Temp.db"),
                     QStringLiteral("INSERT INTO Temp (ID, Name, Kol, Price) VALUES (7, 'прошлая', 1, 1)"));
        start();
        if (mode == InvoiceMode::Receipt)
            click(invoice()->receiptButton());
        if (mode == InvoiceMode::Shipment)
            click(invoice()->shipmentButton());
        // Beginning a mode over the leftover line asks nothing.
        QVERIFY(boxes.shown.isEmpty());
        const bool open = mode != InvoiceMode::Idle;
        QCOMPARE(invoice()->modeCaption()->text(), captionOfMode(mode));
        QCOMPARE(invoice()->mode(), mode);
        // These ten controls are visible exactly while a mode is open; the three in the next loop
        // are visible exactly while none is.
        for (QWidget *shownInMode : std::initializer_list<QWidget *>{
                 invoice()->modeCaption(), invoice()->pendingGrid(), invoice()->senderLabel(), invoice()->senderEdit(),
                 invoice()->recipientLabel(), invoice()->recipientEdit(), invoice()->closeButton(), invoice()->postButton(),
                 panel()->removeLineButton(), panel()->addLineButton()})
            QVERIFY2(shownInMode->isVisible() == open, qPrintable(shownInMode->objectName()));
        for (QWidget *shownIdle : std::initializer_list<QWidget *>{invoice()->receiptButton(), invoice()->shipmentButton(),
                                                                   panel()->updateRecordButton()})
            QVERIFY2(shownIdle->isVisible() == !open, qPrintable(shownIdle->objectName()));
        // Only a shipment locks the goods' texts, and only the idle state locks the quantity.
        QCOMPARE(panel()->nameEdit()->isReadOnly(), mode == InvoiceMode::Shipment);
        QCOMPARE(panel()->quantityEdit()->isReadOnly(), mode == InvoiceMode::Idle);
        // The limit of 4.0 is the stock quantity of the record above; the other two states have
        // the fixed limit.
        QCOMPARE(panel()->quantityEdit()->maxValue(), mode == InvoiceMode::Shipment ? 4.0 : 1000000.0);
        // What follows holds only for a mode that has begun.
        if (!open)
            return;
        // Beginning a mode empties the working table, even of lines left from before; the grid shows none.
        QCOMPARE(pendingLines(), 0);
        // The set stays closed until the first line is added.
        QVERIFY(!window->invoiceLists().pending.isOpen());
        QCOMPARE(invoice()->pendingGrid()->model()->rowCount(), 0);
        // In shipment mode the lists are exchanged.
        const bool receipt = mode == InvoiceMode::Receipt;
        // The lists change places while the editors stay where they are, so the labels keep the
        // same buddies in both modes.
        QCOMPARE(listOf(invoice()->senderEdit()), receipt ? QStringLiteral("Query6") : QStringLiteral("Query7"));
        QCOMPARE(listOf(invoice()->recipientEdit()), receipt ? QStringLiteral("Query7") : QStringLiteral("Query6"));
        QCOMPARE(invoice()->senderLabel()->buddy(), invoice()->senderEdit());
        QCOMPARE(invoice()->recipientLabel()->buddy(), invoice()->recipientEdit());
        QCOMPARE(invoice()->closeButton()->toolTip(), QStringLiteral("Не проводить накладную"));
        QCOMPARE(invoice()->postButton()->toolTip(), QStringLiteral("Провести накладную"));
    }

    void closingAsksOnlyWhenThereAreLines_data()
    {
        // Without a line there is nothing to lose and the mode closes at once; with one, the
        // answer decides.
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::newRow("no line") << false << QList<bool>{} << true;
        QTest::newRow("a line, cancelled") << true << QList<bool>{false} << false;
        QTest::newRow("a line, confirmed") << true << QList<bool>{true} << true;
    }
    void closingAsksOnlyWhenThereAreLines()
    {
        QFETCH(bool, withLine);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, closed);
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        start();
        click(invoice()->receiptButton());
        // No row is clicked: the panel already holds the only stock record when the window opens.
        if (withLine)
            click(panel()->addLineButton());
        enterText(invoice()->senderEdit(), QStringLiteral("Поставщик"));
        // Queued before the click, because the box takes its answer while the click is being
        // handled.
        boxes.answers.assign(answers.begin(), answers.end());
        click(invoice()->closeButton());
        QCOMPARE(boxes.texts(), withLine ? QStringList{QStringLiteral("Удалить накладную?")} : QStringList{});
        QCOMPARE(invoice()->mode(), closed ? InvoiceMode::Idle : InvoiceMode::Receipt);
        QCOMPARE(invoice()->receiptButton()->isVisible(), closed);
        // A confirmed closing empties the table; a cancelled one keeps the line, and the sender
        // text with it.
        QCOMPARE(pendingLines(), closed ? 0 : 1);
        if (!closed) {
            QCOMPARE(invoice()->senderEdit()->text(), QStringLiteral("Поставщик"));
            QCOMPARE(window->invoiceLists().pending.rowCount(), 1);
        } else {
            QVERIFY(panel()->quantityEdit()->isReadOnly());
            // After closing, the limit is 100000000, not the 1000000 found in a window where no
            // mode has begun yet, so the two numbers cannot be swapped between the tests.
            QCOMPARE(panel()->quantityEdit()->maxValue(), 100000000.0);
        }
    }

    void aReceiptAndAShipmentThroughTheWindow()
    {
        const int tea = folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        folder->addStock(QStringLiteral("Кофе"), QStringLiteral("Молотый"), 9, 10);
        start();
        // The row is picked before the mode begins; the panel must keep it and its quantity across
        // the change.
        clickRow(window->stockList()->grid(), 0);
        click(invoice()->receiptButton());
        // The quantity starts with the stock quantity; the user enters another.
        QCOMPARE(panel()->quantityEdit()->value(), 4.0);
        // 6 is more than the 4 in stock, which a receipt allows.
        enterText(panel()->quantityEdit(), QStringLiteral("6"));
        click(panel()->addLineButton());
        QCOMPARE(invoice()->pendingGrid()->model()->rowCount(), 1);
        // 6 pieces at 2.5 make 15.
        QCOMPARE(invoice()->pendingGrid()->footerText(QStringLiteral("Summa")), TextForms::money(15));
        enterText(invoice()->senderEdit(), QStringLiteral("Поставщик"));
        enterText(invoice()->recipientEdit(), QStringLiteral("Склад"));
        click(invoice()->postButton());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // The receipt is added to the stock: 4 + 6 = 10.
        QCOMPARE(stockKol(tea), 10.0);
        QCOMPARE(invoice()->mode(), InvoiceMode::Idle);
        QVERIFY(!invoice()->pendingGrid()->isVisible());
        QVERIFY(panel()->updateRecordButton()->isVisible());
        // Posting has refreshed the journal and the list of senders, so the new entry is there
        // without reopening the window.
        QCOMPARE(window->invoiceLists().journal.rowCount(), 1);
        QCOMPARE(window->invoiceLists().senders.value(QStringLiteral("Sender")).toString(), QStringLiteral("Поставщик"));

        // Shipment: the quantity is limited to the stock, the texts cannot be changed.
        click(invoice()->shipmentButton());
        // Loads the record again, now with the increased stock of 10 as its limit.
        clickRow(window->stockList()->grid(), 0);
        QCOMPARE(panel()->quantityEdit()->maxValue(), 10.0);
        QVERIFY(panel()->nameEdit()->isReadOnly());
        enterText(panel()->quantityEdit(), QStringLiteral("11"));
        // Leaving the editor only warns. The text stays "11", so the next click on the add button
        // meets the same quantity and is refused with a message of its own.
        leave(panel()->quantityEdit());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Превышено количество товара!")});
        click(panel()->addLineButton());
        QCOMPARE(boxes.texts().last(), QStringLiteral("Проверьте количество товара!"));
        QCOMPARE(pendingLines(), 0);
        // Exactly the limit is accepted.
        enterText(panel()->quantityEdit(), QStringLiteral("10"));
        click(panel()->addLineButton());
        QCOMPARE(pendingLines(), 1);
        // A click in the pending grid loads the stock list's current record with its limit again.
        enterText(panel()->quantityEdit(), QStringLiteral("3"));
        // The 3 typed before is discarded: the editor returns to the stock quantity of 10. The
        // pending line is not what gets loaded, although it was the one clicked.
        clickRow(invoice()->pendingGrid(), 0);
        QCOMPARE(panel()->quantityEdit()->value(), 10.0);
        QCOMPARE(panel()->quantityEdit()->maxValue(), 10.0);

        // The two quantity messages are dropped so that the next comparison sees only what posting
        // shows.
        boxes.shown.clear();
        enterText(invoice()->senderEdit(), QStringLiteral("Склад"));
        // The recipient typed for the receipt is no longer in the editor, so posting stops and
        // asks for one.
        click(invoice()->postButton());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Заполните поле \"Получателя\" товара!")});
        QCOMPARE(invoice()->mode(), InvoiceMode::Shipment);
        enterText(invoice()->recipientEdit(), QStringLiteral("Магазин"));
        click(invoice()->postButton());
        // Still the one box from the refused attempt; a successful posting adds none.
        QCOMPARE(boxes.shown.size(), 1);
        // All 10 are shipped, and the record remains with quantity 0.
        QCOMPARE(stockKol(tea), 0.0);
        QCOMPARE(invoice()->mode(), InvoiceMode::Idle);
        QCOMPARE(window->invoiceLists().journal.rowCount(), 2);
        // Rows count from 0, so the journal stands on the shipment just posted, not on the earlier
        // receipt.
        QCOMPARE(window->invoiceLists().journal.currentRow(), 1);
        QVERIFY(!panel()->nameEdit()->isReadOnly());
    }

    // A waiting line must not bring back a category name that was changed in the meantime. The
    // line is added as Чай, the category becomes Напитки on another page, and the posted line has
    // to carry the new name.
    void aShipmentAfterACategoryRenameStoresTheNewName()
    {
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        start();
        click(invoice()->shipmentButton());
        clickRow(window->stockList()->grid(), 0);
        enterText(panel()->quantityEdit(), QStringLiteral("3"));
        click(panel()->addLineButton());
        QCOMPARE(pendingLines(), 1);

        // On the tab "Настройки" the category is renamed while the line waits.
        window->pageControl()->setCurrentIndex(3);
        SettingsArea *settings = window->settingsArea();
        settings->referenceListTabs()->setCurrentIndex(0);
        // Column 0 is given explicitly here instead of the helper's default. The click loads the
        // name into the editor, which the next check confirms before it is overwritten.
        clickRow(settings->listGrid(0), 0, 0);
        QCOMPARE(settings->renameEdit()->text(), QStringLiteral("Чай"));
        settings->renameEdit()->setFocus();
        replaceText(settings->renameEdit(), QStringLiteral("Напитки"));
        // The rename asks for confirmation during the click below, so the answer has to be
        // waiting.
        boxes.answers.push_back(true);
        click(settings->renameButton());
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Применить изменения по всей базе данных?")});

        // The sender and recipient editors can take the focus only when their page is shown again.
        // The shipment has stayed open meanwhile.
        window->pageControl()->setCurrentIndex(0);
        enterText(invoice()->senderEdit(), QStringLiteral("Склад"));
        enterText(invoice()->recipientEdit(), QStringLiteral("Магазин"));
        click(invoice()->postButton());
        // The single box is the question about the rename; posting added no other.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(invoice()->mode(), InvoiceMode::Idle);
        QCOMPARE(
            folder
                ->scalar(QStringLiteral("Invoice2.DB"), QStringLiteral("SELECT Name || '|' || Grup || '|' || Kol FROM Invoice2"))
                .toString(),
            QStringLiteral("Напитки|Зелёный|3.0"));
    }

    void aFailedPostingStaysInItsMode()
    {
        const int tea = folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        start();
        click(invoice()->shipmentButton());
        click(panel()->addLineButton());
        // Written directly to the file, so the window still shows a record that no longer exists.
        // It must come after the line is added, since the failure is meant to arise in posting.
        folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {tea}); // elsewhere
        enterText(invoice()->senderEdit(), QStringLiteral("Склад"));
        enterText(invoice()->recipientEdit(), QStringLiteral("Магазин"));
        click(invoice()->postButton());
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Произошла ошибка: на складе не числится указанный товар!")});
        // After a failure nothing is lost: mode, grid, texts and line stay as they were, so the
        // user can try again.
        QCOMPARE(invoice()->mode(), InvoiceMode::Shipment);
        QVERIFY(invoice()->pendingGrid()->isVisible());
        QCOMPARE(invoice()->recipientEdit()->text(), QStringLiteral("Магазин"));
        QCOMPARE(window->invoiceLists().pending.rowCount(), 1);
        // No header is left behind from the attempt.
        QCOMPARE(folder->scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT COUNT(*) FROM Invoice1")).toInt(), 0);
    }

    // Four outcomes: refused and failed keep the mode open and show a box, nothing to post and
    // posted return to idle silently. Of the last two, only the real posting emits the signal.
    void eachVerdictOfAPostingShowsItsBox_data()
    {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("goodsGone"); // deleted on another workstation before the posting
        // Held as a plain int so that -1 can stand beside the values of the enum.
        QTest::addColumn<int>("kind");       // of the box shown; -1 for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staysInMode");
        QTest::newRow("refused: a plain box")
            << true << "" << false << int(ScriptedMessageBoxes::Kind::Plain) << InvoiceMessages::fillRecipient() << true;
        QTest::newRow("failed: the error box")
            << true << "Магазин" << true << int(ScriptedMessageBoxes::Kind::Error) << InvoiceMessages::goodsNotInStock() << true;
        // An empty invoice is not an error: the mode just ends, even with both names filled in.
        QTest::newRow("nothing to post: no box") << false << "Магазин" << false << -1 << QString() << false;
        QTest::newRow("posted: no box") << true << "Магазин" << false << -1 << QString() << false;
    }
    void eachVerdictOfAPostingShowsItsBox()
    {
        QFETCH(bool, withLine);
        QFETCH(QString, recipient);
        QFETCH(bool, goodsGone);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(bool, staysInMode);
        const int tea = folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        start();
        click(invoice()->shipmentButton());
        if (withLine)
            click(panel()->addLineButton());
        // The deletion follows the adding; in the other order there would be no record to add.
        if (goodsGone)
            folder->exec(QStringLiteral("ZarvoBase.DB"), QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {tea});
        enterText(invoice()->senderEdit(), QStringLiteral("Склад"));
        enterText(invoice()->recipientEdit(), recipient);
        // Proves that the preparation showed no box, so one counted below belongs to the posting.
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // Created just before the click, so it counts only signals of this posting.
        QSignalSpy posted(invoice(), &PendingInvoicePanel::posted);
        click(invoice()->postButton());
        QCOMPARE(boxes.shown.size(), kind < 0 ? 0 : 1);
        if (kind >= 0) {
            QCOMPARE(int(boxes.shown.first().kind), kind);
            QCOMPARE(boxes.shown.first().text, text);
        }
        QCOMPARE(invoice()->mode(), staysInMode ? InvoiceMode::Shipment : InvoiceMode::Idle);
        QCOMPARE(invoice()->pendingGrid()->isVisible(), staysInMode);
        QCOMPARE(panel()->nameEdit()->isReadOnly(), staysInMode);
        // The row without a line also ends in idle but must give 0 signals, hence both conditions.
        QCOMPARE(posted.count(), withLine && !staysInMode ? 1 : 0);
    }

    void aModeThatCannotEmptyTheWorkingTableDoesNotBegin()
    {
        start();
        // Beginning a mode empties this table first. Dropping it on the window's own connection
        // makes that step fail, and the mode must then not be entered halfway.
        window->database().connection().exec(QStringLiteral("DROP TABLE working.Temp"));
        click(invoice()->receiptButton());
        QCOMPARE(boxes.errors().size(), 1);
        // The error box is the only effect: the panel still looks and behaves as idle, with its
        // begin buttons available.
        QCOMPARE(invoice()->mode(), InvoiceMode::Idle);
        QVERIFY(invoice()->receiptButton()->isVisible());
        QVERIFY(!invoice()->pendingGrid()->isVisible());
    }

    void theFilterRowFiltersThePendingLines()
    {
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2);
        folder->addStock(QStringLiteral("Кофе"), QStringLiteral("Молотый"), 9, 10);
        receiveBothStockRecords();
        DataGrid *grid = invoice()->pendingGrid();
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setFilterText(QStringLiteral("Name"), QStringLiteral("Кофе"));
        // Filling the cell from code does not filter by itself; this call applies the row.
        invoice()->applyFilterRow();
        QCOMPARE(grid->model()->rowCount(), 1);
        // The footer sums only the lines shown: 9 at 10 make 90, without the 8 of the hidden tea.
        QCOMPARE(grid->footerText(QStringLiteral("Summa")), TextForms::money(90));
        QVERIFY(window->stockLists().list.filter().isEmpty()); // the stock list is not touched
        // Removing takes the line the grid stands on.
        click(panel()->removeLineButton());
        // The coffee line is gone from the table. The tea remains there, but the filter hides it.
        QCOMPARE(pendingLines(), 1);
        QCOMPARE(folder->scalar(QStringLiteral("Temp.db"), QStringLiteral("SELECT Name FROM Temp")).toString(),
                 QStringLiteral("Чай"));
        // With no visible line there is nothing to remove, although the table still holds one; a
        // hidden line is not taken in its place.
        click(panel()->removeLineButton());
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Нет данных для удаления!")});
    }

    void aCategoryPickedInThePendingGridLimitsWhatIsPosted()
    {
        const int tea = folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2);
        const int coffee = folder->addStock(QStringLiteral("Кофе"), QStringLiteral("Молотый"), 9, 10);
        receiveBothStockRecords();
        DataGrid *grid = invoice()->pendingGrid();
        // The filter cell is a child of the grid, found by its object name, which ends in the
        // column's name.
        auto *cell = grid->findChild<QComboBox *>(QStringLiteral("filter_Name"));
        // Picking from the list applies the filter at once, without the applyFilterRow call that a
        // text set from code needs.
        QVERIFY(pickFromList(cell, QStringLiteral("Кофе")));
        QCOMPARE(cell->currentText(), QStringLiteral("Кофе"));
        QCOMPARE(grid->model()->rowCount(), 1);
        // The record set itself is filtered, not just the view, and that is why posting sees the
        // same lines as the grid.
        QCOMPARE(window->invoiceLists().pending.text(QStringLiteral("Name")), QStringLiteral("Кофе"));
        QCOMPARE(grid->footerText(QStringLiteral("Summa")), TextForms::money(90));
        enterText(invoice()->senderEdit(), QStringLiteral("Поставщик"));
        enterText(invoice()->recipientEdit(), QStringLiteral("Склад"));
        click(invoice()->postButton());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        // The header's total is the footer's; the line hidden by the filter is not posted.
        QCOMPARE(folder->scalar(QStringLiteral("Invoice1.DB"), QStringLiteral("SELECT Summa FROM Invoice1")).toDouble(), 90.0);
        QCOMPARE(
            folder->scalar(QStringLiteral("Invoice2.DB"), QStringLiteral("SELECT group_concat(Grup) FROM Invoice2")).toString(),
            QStringLiteral("Молотый"));
        // The visible coffee line is posted, 9 + 9 = 18; the tea keeps its 4 because its line was
        // filtered out.
        QCOMPARE(stockKol(coffee), 18.0);
        QCOMPARE(stockKol(tea), 4.0);

        // The next invoice starts with no filter: a line of any category is shown.
        click(invoice()->receiptButton());
        QCOMPARE(pendingLines(), 0);
        // The filter is cleared both in the row's cells and in the record set. A leftover Кофе
        // would hide the tea line added next.
        QVERIFY(grid->filterTexts().isEmpty());
        QVERIFY(window->invoiceLists().pending.filter().isEmpty());
        clickRow(window->stockList()->grid(), 0);
        click(panel()->addLineButton());
        QCOMPARE(grid->model()->rowCount(), 1);
        // 4 pieces at 2 make 8, the tea line alone.
        QCOMPARE(grid->footerText(QStringLiteral("Summa")), TextForms::money(8));
    }

    void leavingAnEmptyNumberEditorSetsZero()
    {
        folder->addStock(QStringLiteral("Чай"), QStringLiteral("Зелёный"), 4, 2.5);
        start();
        click(invoice()->receiptButton());
        // Both editors follow the same rule, and enterText gives them the focus that leave
        // requires.
        for (NumberEdit *editor : {panel()->quantityEdit(), panel()->priceEdit()}) {
            enterText(editor, QString());
            // While the user is still in the editor, empty stays empty; zero is filled in only on
            // leaving.
            QVERIFY(!editor->hasValue());
            leave(editor);
            QVERIFY2(editor->hasValue(), qPrintable(editor->objectName()));
            QCOMPARE(editor->value(), 0.0);
        }
        // The zero is set silently.
        QVERIFY(boxes.shown.isEmpty());
    }

    void thePendingInvoiceSitsAboveTheCurrentRecord()
    {
        start();
        auto *right = qobject_cast<QVBoxLayout *>(window->findChild<QWidget *>(QStringLiteral("SecretPanel1"))->layout());
        // An index exactly one lower means directly above, with no other widget between them.
        QCOMPARE(right->indexOf(invoice()), right->indexOf(panel()) - 1);
        // In the idle state the grid is hidden, so its geometry says something only after a mode
        // has begun.
        click(invoice()->receiptButton());
        // The grid takes the height above the sender, recipient and buttons.
        QVERIFY(invoice()->pendingGrid()->height() > 150);
        QVERIFY(invoice()->pendingGrid()->geometry().bottom() < invoice()->senderEdit()->geometry().top());
        // The two panels must not overlap even when the invoice is at its full height.
        QVERIFY(invoice()->geometry().bottom() <= panel()->geometry().top());
    }
};

QTEST_MAIN(PendingInvoicePanelTest)
#include "tst_pendinginvoicepanel.moc"
