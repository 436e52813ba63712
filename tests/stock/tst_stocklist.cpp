/*
 * Drives the stock list through the main window's own widgets: filter cells, date dialog, option
 * boxes, column titles and the find dialog. For each test and engine, init fills the tables and
 * then starts the window, and cleanup demands that no error box is left over before closing it.
 * The tests act on the window and compare the record set behind the list with what the grid shows.
 * Footers and grid rows are filled in the background, so most tests call waitForLists before
 * reading them after a change.
 */
#include "EngineWindowTest.h"
#include "FixedClock.h"
#include "PickFromList.h"
#include "ScriptedMessageBoxes.h"
#include "TypeText.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/stock/DateDialog.h"
#include "gui/stock/DateFilterMenu.h"
#include "gui/stock/DisplayOptions.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <memory>

// The stock list of the real main window, on the table files and on a server alike.
class StockListTest : public EngineWindowTest<> {
    Q_OBJECT

    DataGrid *grid() const { return window->stockList()->grid(); }
    // A reference into the window, so it must not be kept past closeWindow.
    RecordSet &stock() const { return window->stockLists().list; }
    QCheckBox *box(const char *name) const { return window->findChild<QCheckBox *>(QString::fromLatin1(name)); }

    // Picks a day in the date dialog and presses "Фильтровать" once the dialog is up.
    void filterByDay(const QDate &day)
    {
        // The timer has to be queued before the menu call: it fires once an event loop runs, which
        // is the one of the open dialog. Queued afterwards, it would come too late to answer the
        // dialog, and the callers check the rows as soon as the call returns.
        QTimer::singleShot(0, window.get(), [this, day] {
            window->dateDialog()->calendar()->setSelectedDate(day);
            window->dateDialog()->acceptChosenDay();
        });
        window->dateMenu()->filterByChosenDay();
    }
    void applyCell(const char *field, const QString &text)
    {
        // Setting the text alone filters nothing; applyFilterRow then reads the whole row of
        // cells. Texts left in other cells by earlier calls therefore count as well.
        grid()->setFilterText(QString::fromLatin1(field), text);
        window->stockList()->applyFilterRow();
    }

private slots:
    // Every case runs on both engines.
    void initTestCase_data() { EngineTables::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(Engine, engine);
        // The order matters: tables first, then their rows, and the window last, so that it opens
        // on a filled list and the tests need no refresh of their own.
        makeTables(engine);
        // The amounts are 0, 31 and 30, together 61. The first row has no quantity, for the zero
        // filter, and the first and third share a day, for the date filter. Many tests also count
        // on this row order.
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги 'Зима'"), 0, 10, QStringLiteral("2004-01-26"));
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли 100%"), 2, 15.5, QStringLiteral("2004-01-27"));
        tables->addStock(QStringLiteral("Одежда"), QStringLiteral("Пальто"), 3, 10, QStringLiteral("2004-01-26"));
        // Two journal days, of which only the first is also a day in the stock, let a day filter
        // on the journal be told from one on the stock.
        tables->addHeader(QStringLiteral("2004-01-26 09:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        tables->addHeader(QStringLiteral("2004-01-28 09:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        startWindow();
    }
    void cleanup()
    {
        // A test that provokes an error on purpose must clear boxes.shown before it ends, or it
        // fails here.
        QVERIFY2(boxes.errors().isEmpty(), qPrintable(boxes.errors().join('\n')));
        closeWindow();
    }

    // The drop-down filter cells of the stock list and of the journal stay empty when their lists
    // come from the background: a filter is given only by the user.
    void filterCellsStartEmpty()
    {
        const DataGrid *journalGrid = window->journal()->journalGrid();
        // The cast gives both entries the same type, which a braced list in a range loop needs.
        for (const DataGrid *shown : {static_cast<const DataGrid *>(grid()), journalGrid}) {
            for (const QComboBox *cell : shown->findChildren<QComboBox *>()) {
                // Only drop-downs with this name prefix are filter cells; other combo boxes inside
                // a grid may rightly hold a text.
                if (cell->objectName().startsWith(QStringLiteral("filter_")))
                    QVERIFY2(cell->currentText().isEmpty(),
                             qPrintable(cell->objectName() + QLatin1Char(' ') + cell->currentText()));
            }
        }
        // All three rows present means that no filter is in force either, whatever the cells show.
        QCOMPARE(stock().rowCount(), 3);
    }

    void zeroFilterWithTotals()
    {
        QCOMPARE(stock().rowCount(), 3);
        QCOMPARE(grid()->footerText(QStringLiteral("Summa")), TextFormsMoney(61.0));
        filterByDay(QDate(2004, 1, 26));
        QCOMPARE(stock().rowCount(), 2);
        // The day leaves "Сапоги 'Зима'" with quantity 0 and "Пальто" with 3. The box switches the
        // list to the statement without zero quantities, so only the coat remains.
        box("CheckBox1")->click();
        QCOMPARE(stock().statement(), StockLists::nonZeroStatement());
        // The date filter in force before the switch still holds after it.
        QCOMPARE(stock().rowCount(), 1);
        QCOMPARE(stock().text(QStringLiteral("Grup")), QStringLiteral("Пальто"));
        // The record set is current right after the click, but the footer is read only once the
        // background work is done.
        waitForLists();
        QCOMPARE(grid()->footerText(QStringLiteral("Grup")), TextFormsMoney(30.0));
        // Switching back brings the zero row in again, yet the total stays at 0 + 30 = 30, as that
        // row adds nothing.
        box("CheckBox1")->click();
        QCOMPARE(stock().rowCount(), 2);
        waitForLists();
        QCOMPARE(grid()->footerText(QStringLiteral("Summa")), TextFormsMoney(30.0));
    }

    void dateFilterAndFilterRowReplaceEachOther()
    {
        applyCell("Grup", QStringLiteral("100%"));
        QCOMPARE(stock().rowCount(), 1);
        // The row matching "100%" is dated the 27th. Were the two conditions joined, no row would
        // be left, so 2 rows prove that the day took over alone.
        filterByDay(QDate(2004, 1, 26));
        QCOMPARE(stock().rowCount(), 2); // the day replaced the cell's condition
        // The Grup cell still holds "100%", so both cells together leave one row. Had the day
        // stayed in force too, there would be none.
        applyCell("Name", QStringLiteral("Обувь"));
        // Both cells count now, the day no more.
        QCOMPARE(stock().rowCount(), 1);
        QCOMPARE(stock().text(QStringLiteral("Grup")), QStringLiteral("Туфли 100%"));
        window->dateMenu()->cancelFilter();
        QCOMPARE(stock().rowCount(), 3);
        QCOMPARE(grid()->filterText(QStringLiteral("Grup")), QStringLiteral("100%")); // cells keep their texts
        // The Name cell still says "Обувь", and the boots belong to that category, so the two
        // cells agree on one row. The apostrophes are part of the searched text and must not break
        // the statement.
        applyCell("Grup", QStringLiteral("'Зима'"));
        QCOMPARE(stock().rowCount(), 1);
    }

    void dateDialogOnTheJournalLeavesTheStockAlone()
    {
        // The date menu works on the page in front, here the journal. Of its two invoices, dated
        // the 26th and the 28th, the chosen day keeps one, while the stock keeps all its rows.
        window->pageControl()->setCurrentIndex(1);
        filterByDay(QDate(2004, 1, 26));
        QCOMPARE(window->invoiceLists().journal.rowCount(), 1);
        QCOMPARE(stock().rowCount(), 3);
        // Cancelling follows the page in front as well and gives the journal its second invoice
        // back.
        window->dateMenu()->cancelFilter();
        QCOMPARE(window->invoiceLists().journal.rowCount(), 2);
    }

    void pickingACategoryListsItsGoods()
    {
        auto *cell = grid()->findChild<QComboBox *>(QStringLiteral("filter_Name"));
        // Picking an entry is enough to filter the list: the test neither presses Return in the
        // cell nor calls applyFilterRow.
        QVERIFY(pickFromList(cell, QStringLiteral("Одежда")));
        QCOMPARE(cell->currentText(), QStringLiteral("Одежда"));
        QCOMPARE(stock().rowCount(), 1);
        QCOMPARE(stock().text(QStringLiteral("Grup")), QStringLiteral("Пальто"));
        waitForLists();
        QCOMPARE(grid()->footerText(QStringLiteral("Summa")), TextFormsMoney(30.0));
    }

    void closingTheDialogOtherwiseChangesNothing()
    {
        applyCell("Grup", QStringLiteral("Пальто"));
        // Queued ahead of the call for the same reason as in filterByDay, but the dialog is
        // dismissed instead of accepted. The cell's condition must survive that, so one row stays.
        QTimer::singleShot(0, window.get(), [this] { window->dateDialog()->reject(); });
        window->dateMenu()->filterByChosenDay();
        QCOMPARE(stock().rowCount(), 1);
        QCOMPARE(window->dateDialog()->windowTitle(), QStringLiteral("Фильтрация накладных"));
        // No day was picked in this test, so the calendar still stands on the day given by the
        // test clock.
        QCOMPARE(window->dateDialog()->calendar()->selectedDate(), clock.today());
    }

    void frozenColumns_data()
    {
        QTest::addColumn<bool>("categoryShown");
        QTest::addColumn<int>("frozen");
        // The frozen part shrinks with the category column: 2 columns while it is shown, 1 when it
        // is hidden at the moment of freezing.
        QTest::newRow("category shown") << true << 2;
        QTest::newRow("category hidden") << false << 1;
    }
    void frozenColumns()
    {
        QFETCH(bool, categoryShown);
        QFETCH(int, frozen);
        window->pageControl()->setCurrentIndex(3);
        // setChecked signals only a real change, so in one of the two data rows this call may
        // leave the box as it was; the visibility check covers both cases.
        box("CheckBox10")->setChecked(categoryShown);
        QCOMPARE(grid()->isColumnVisible(QStringLiteral("Name")), categoryShown);
        box("CheckBox14")->click();
        QCOMPARE(grid()->frozenColumnCount(), frozen);
        // The count is set only by its box.
        box("CheckBox10")->setChecked(!categoryShown);
        QCOMPARE(grid()->frozenColumnCount(), frozen);
        // Clicking again releases the columns altogether, whatever the category box has become in
        // the meantime.
        box("CheckBox14")->click();
        QCOMPARE(grid()->frozenColumnCount(), 0);
    }

    void columnBoxesAndFooterAndWidths()
    {
        // Each option box with the column it governs. The loop expects every one of them to start
        // visible: the first click hides the column and the second shows it again. The box name is
        // the failure message, so a broken pair can be told from the rest.
        const std::pair<const char *, const char *> columns[] = {
            {"CheckBox2", "Podgroup"}, {"CheckBox3", "Artikul"}, {"CheckBox4", "Firma"}, {"CheckBox5", "Strana"},
            {"CheckBox6", "Kol"},      {"CheckBox7", "Price"},   {"CheckBox8", "Summa"}, {"CheckBox12", "Data"}};
        for (const auto &[name, field] : columns) {
            box(name)->click();
            QVERIFY2(!grid()->isColumnVisible(QString::fromLatin1(field)), name);
            box(name)->click();
            QVERIFY2(grid()->isColumnVisible(QString::fromLatin1(field)), name);
        }
        // A grid that joins the shared ones after the window was built must follow the options
        // too. From here on each click is checked on both grids, except where only the stock
        // list's own texts are of interest.
        DataGrid later;
        window->displayOptions()->addSharedGrid(&later);
        QCOMPARE(later.footerRowCount(), 1);
        box("CheckBox16")->click();
        QCOMPARE(grid()->footerRowCount(), 0);
        QCOMPARE(later.footerRowCount(), 0);
        box("CheckBox16")->click();
        QCOMPARE(grid()->footerRowCount(), 1);
        QCOMPARE(grid()->footerText(QStringLiteral("Name")), QStringLiteral("Итого:"));
        box("CheckBox11")->click();
        QVERIFY(grid()->autoFitWidths());
        QVERIFY(later.autoFitWidths());
        // Column names are looked up without regard to letter case. Two failed lookups would also
        // compare equal, so the next check makes sure that the column was really found.
        QCOMPARE(grid()->columnByName(QStringLiteral("PODGROUP")), grid()->columnByName(QStringLiteral("podgroup")));
        QVERIFY(grid()->columnByName(QStringLiteral("podgroup")).has_value());
    }

    // The width and totals options act on the pending grid as on the stock list.
    void widthAndTotalsOptionsReachThePendingGrid()
    {
        DataGrid *pending = window->pendingInvoice()->pendingGrid();
        QCOMPARE(pending->footerRowCount(), 1);
        QVERIFY(!pending->autoFitWidths());
        box("CheckBox16")->click();
        QCOMPARE(pending->footerRowCount(), 0);
        box("CheckBox11")->click();
        QVERIFY(pending->autoFitWidths());
        // Both options are switched back one after the other, which shows that they are
        // independent and that the pending grid follows in both directions.
        box("CheckBox16")->click();
        box("CheckBox11")->click();
        QCOMPARE(pending->footerRowCount(), 1);
        QVERIFY(!pending->autoFitWidths());
    }

    void rowColoursByPosition()
    {
        QTableView *view = grid()->tableView();
        // Reads the colour as painted, from a picture of the viewport. The point lies 3 pixels
        // inside the right edge of the name cell at half its height, so the column must be in view
        // and wider than its text for the background to be hit.
        const auto pixelOfRow = [view](int row) {
            const QImage image = view->viewport()->grab().toImage();
            const int grup = 2; // the model columns: ID, Name, Grup, ...
            const QRect cell = view->visualRect(view->model()->index(row, grup));
            return image.pixelColor(cell.right() - 3, cell.center().y());
        };
        // A current or selected row would be painted in the highlight colour and spoil the sampled
        // pixel.
        grid()->setCurrentRow(-1);
        view->clearSelection();
        // The plain colour depends on the style in use, so it is measured first and not written as
        // a number.
        const QColor plain = pixelOfRow(1);
        box("CheckBox13")->click();
        // Neighbouring rows get different shades: row 1 the lighter one and row 2 the darker.
        QCOMPARE(pixelOfRow(1), QColor(221, 221, 255));
        QCOMPARE(pixelOfRow(2), QColor(196, 196, 255));
        box("CheckBox13")->click();
        QCOMPARE(pixelOfRow(1), plain);
    }

    // Only the article column shows its whole text as a tooltip, and only where it is cut.
    void tooltipOnlyWhereTheArticleIsCut_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        // The width decides whether the text is cut: 60 pixels are too few for it and 600 are
        // enough. The name column holds the same text and must stay silent at both widths.
        QTest::newRow("article cut") << "Artikul" << 60 << true;
        QTest::newRow("article fits") << "Artikul" << 600 << false;
        QTest::newRow("name cut") << "Grup" << 60 << false;
        QTest::newRow("name fits") << "Grup" << 600 << false;
    }
    void tooltipOnlyWhereTheArticleIsCut()
    {
        QFETCH(QString, field);
        QFETCH(int, width);
        QFETCH(bool, shown);
        const QString longText = QStringLiteral("Длинный текст ячейки номер 4711");
        // The same long text goes in as name and as article, so that the two columns differ only
        // in their tooltip rule. The row has to come last in the list, because it is addressed
        // below as rowCount - 1.
        tables->addStock(QStringLiteral("Я"), longText, 1, 1, QStringLiteral("2004-01-26"), {}, longText);
        // The row was added behind the open list, which sees it only after a refresh.
        stock().refresh();
        grid()->setColumnWidth(field, width);
        QTableView *view = grid()->tableView();
        const int row = stock().rowCount() - 1;
        // The cell must be scrolled into view, or its rectangle would lie outside the viewport and
        // the event would miss it.
        view->scrollTo(view->model()->index(row, stock().fieldIndex(field)));
        const QPoint at = view->visualRect(view->model()->index(row, stock().fieldIndex(field))).center();
        // The tooltip event is sent straight to the viewport, without waiting for the hover delay.
        // It carries the point both in viewport and in screen coordinates.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QCOMPARE(QToolTip::isVisible(), shown);
        if (shown)
            QCOMPARE(QToolTip::text(), longText);
        // The tooltip is shared by the whole application and must not be left for the next data
        // row to find.
        QToolTip::hideText();
    }

    void titleClickSortsTheList()
    {
        QHeaderView *header = grid()->tableView()->horizontalHeader();
        const int section = window->stockLists().list.fieldIndex(QStringLiteral("Kol"));
        const QPoint at(header->sectionViewportPosition(section) + 5, 5); // the title, above the filter cells
        // The first click on a title sorts upwards, bringing quantity 0 to the top, and a second
        // click on the same title turns the order round, with 3 on top.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(stock().sortField(), QStringLiteral("Kol"));
        QCOMPARE(stock().valueAt(0, QStringLiteral("Kol")).toDouble(), 0.0);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(stock().valueAt(0, QStringLiteral("Kol")).toDouble(), 3.0);
        QCOMPARE(grid()->sortMarker(QStringLiteral("Kol")), std::optional(Qt::DescendingOrder));

        // Names in Russian dictionary order: ё as е, small letters before capitals, Latin after
        // Cyrillic; the grid shows them so.
        for (const char *name : {"ель", "Apple", "ёлка", "Ель", "арбуз"})
            tables->addStock(QStringLiteral("Сад"), QString::fromUtf8(name), 1, 1);
        const int grup = stock().fieldIndex(QStringLiteral("Grup"));
        const QPoint title(header->sectionViewportPosition(grup) + 5, 5);
        // These rows were added without a refresh; the sort reads the table anew and picks them
        // up. A title clicked for the first time starts upwards, although the previous column was
        // left sorted downwards.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        waitForLists();
        QStringList shown;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            shown << grid()->model()->index(row, grup).data().toString();
        // With ё taken as е, "ёлка" precedes "ель" because к comes before ь. "ель" and "Ель"
        // differ only in the capital, so the small letter goes first. "Apple" closes the list as
        // the one Latin name.
        QCOMPARE(shown, (QStringList{"арбуз", "ёлка", "ель", "Ель", "Пальто", "Сапоги 'Зима'", "Туфли 100%", "Apple"}));
        QCOMPARE(grid()->sortMarker(QStringLiteral("Grup")), std::optional(Qt::AscendingOrder));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        waitForLists();
        QCOMPARE(grid()->model()->index(0, grup).data().toString(), QStringLiteral("Apple"));
        // Three rows from init and five added here make eight, so row 7 is the last one of the
        // reversed order.
        QCOMPARE(grid()->model()->index(7, grup).data().toString(), QStringLiteral("арбуз"));
    }

    void textCellIgnoresLetterCase_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("small letters") << "сапоги" << 1;
        QTest::newRow("capitals") << "ЗИМА" << 1;
        QTest::newRow("mixed") << "тУФЛИ" << 1;
        // The stored name is all capitals, so this matches only if Cyrillic letters, ё included,
        // are compared without case on both engines.
        QTest::newRow("ё for Ё") << "ёлка" << 1;
        QTest::newRow("Latin") << "boots" << 1;
    }
    void textCellIgnoresLetterCase()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        tables->addStock(QStringLiteral("Игрушки"), QStringLiteral("ЁЛКА"), 1, 1);
        tables->addStock(QStringLiteral("Обувь"), QStringLiteral("Boots"), 1, 1);
        auto *cell = grid()->findChild<QLineEdit *>(QStringLiteral("filter_Grup"));
        QVERIFY(cell);
        typeText(cell, typed);
        // Return in the cell applies the filter, the way a user does it, and the list is read anew
        // with the two rows just added.
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(stock().rowCount(), rows);
        // The count alone could come from a wrong row, so the text of the current one is checked
        // as well.
        QVERIFY(stock().text(QStringLiteral("Grup")).contains(typed, Qt::CaseInsensitive));
    }

    void numberAndDateCellsReadWhatIsTyped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity") << "Kol"
                                  << "2" << 1 << "";
        QTest::newRow("price with a comma") << "Price"
                                            << "15,5" << 1 << "";
        QTest::newRow("day") << "Data"
                             << "26.01.2004" << 2 << "";
        // A refused cell leaves the list as it was, with all 3 rows, and the message names the
        // column by its title and not by its field.
        QTest::newRow("no number") << "Kol"
                                   << "много" << 3 << "В фильтре столбца «Кол-во» должно стоять число, а не «много».";
    }
    void numberAndDateCellsReadWhatIsTyped()
    {
        // The kind of each cell comes from the column it stands under.
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, rows);
        QFETCH(QString, message);
        auto *cell = grid()->findChild<QLineEdit *>(QStringLiteral("filter_") + field);
        QVERIFY(cell);
        typeText(cell, typed);
        QTest::keyClick(cell, Qt::Key_Return);
        QCOMPARE(stock().rowCount(), rows);
        // With no message box shown the joined text is empty, so the readable cells are also
        // checked for staying quiet.
        QCOMPARE(boxes.texts().join(QLatin1Char('\n')), message);
        // The refusal was expected; left in place, it could make cleanup fail.
        boxes.shown.clear();
    }

    void findDialogSearchesTheListShown()
    {
        // Ctrl+F over the list, a text typed, "Найти далее" pressed: the rows from the current one on.
        grid()->tableView()->setFocus();
        QTest::keyClick(grid()->tableView(), Qt::Key_F, Qt::ControlModifier);
        // The dialog is looked up as a child of the grid and only after Ctrl+F, which brings it
        // up.
        auto *dialog = grid()->findChild<QDialog *>(QStringLiteral("findDialog"));
        QVERIFY(dialog && dialog->isVisible());
        auto *text = dialog->findChild<QLineEdit *>(QStringLiteral("findText"));
        auto *next = dialog->findChild<QPushButton *>(QStringLiteral("findNext"));
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("findMessage"));
        const auto find = [&](const QString &typed) {
            replaceText(text, typed);
            QTest::mouseClick(next, Qt::LeftButton);
        };
        QCOMPARE(stock().currentRow(), 0);
        // Row 0 has this category too, yet row 1 is found: the search begins after the current
        // row.
        find(QStringLiteral("обувь")); // the category of the second row, in other letter case
        QCOMPARE(stock().currentRow(), 1);
        QCOMPARE(grid()->currentRow(), 1);
        // Only row 2 is left ahead, and its category is "Одежда". The search does not wrap round
        // to the top, and a miss leaves the current row where it was.
        find(QStringLiteral("обувь"));
        QCOMPARE(message->text(), QStringLiteral("Текст не найден"));
        QCOMPARE(stock().currentRow(), 1);
        find(QStringLiteral("15,5")); // a price is found by its amount, not by a part of it
        QCOMPARE(message->text(), QStringLiteral("Текст не найден"));
        // The price stands in row 1, which was the current row and so was passed over. From row 0
        // it lies ahead and is found.
        stock().moveTo(0);
        find(QStringLiteral("15,5"));
        QCOMPARE(stock().currentRow(), 1);
        // A hidden column is not searched.
        box("CheckBox10")->click();
        stock().moveTo(0);
        // This is the category of row 2, but its column is now hidden. The name in that same row
        // is still found by the next search.
        find(QStringLiteral("одежда"));
        QCOMPARE(message->text(), QStringLiteral("Текст не найден"));
        find(QStringLiteral("ПАЛЬТО"));
        QCOMPARE(stock().currentRow(), 2);

        // A search that cannot read the table says why in the error box, and not "not found".
        stock().moveTo(0);
        // The table disappears while the window is open, so the next search fails on reading.
        QSqlQuery(window->database().connection())
            .exec(tables->isServer() ? QStringLiteral("DROP TABLE ZarvoBase") : QStringLiteral("DROP TABLE main.ZarvoBase"));
        find(QStringLiteral("пальто"));
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY(message->text().isEmpty());
        QCOMPARE(stock().currentRow(), 0);
        // The error box was wanted here and has to be cleared for cleanup.
        boxes.shown.clear();
    }

    void findMatchingCaseTakesPatternCharactersAsThemselves_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        // Each would match "Туфли 100%" of the second row as a pattern.
        QTest::newRow("star") << "1*"
                              << "Шарф 1*";
        QTest::newRow("question mark") << "1?"
                                       << "Шарф 1?";
        QTest::newRow("bracket") << "[1]"
                                 << "Шарф [1]";
    }
    void findMatchingCaseTakesPatternCharactersAsThemselves()
    {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        for (const char *name : {"Шарф 1?", "Шарф [1]", "Шарф 1*"})
            tables->addStock(QStringLiteral("Одежда"), QString::fromUtf8(name), 1, 1, QStringLiteral("2004-01-26"));
        stock().refresh();
        // From row 0 the search meets "Туфли 100%" in row 1 before any of the added scarves, so a
        // text taken as a pattern would stop there and give the wrong name.
        stock().moveTo(0);
        grid()->tableView()->setFocus();
        QTest::keyClick(grid()->tableView(), Qt::Key_F, Qt::ControlModifier);
        auto *dialog = grid()->findChild<QDialog *>(QStringLiteral("findDialog"));
        QVERIFY(dialog && dialog->isVisible());
        auto *matchCase = dialog->findChild<QCheckBox *>(QStringLiteral("findMatchCase"));
        // A check box reacts only on its indicator and label. In a stretched box the centre may
        // lie beyond both, so the click goes near the left edge.
        QTest::mouseClick(matchCase, Qt::LeftButton, {}, QPoint(5, matchCase->height() / 2));
        QVERIFY(matchCase->isChecked());
        replaceText(dialog->findChild<QLineEdit *>(QStringLiteral("findText")), typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("findNext")), Qt::LeftButton);
        QCOMPARE(stock().text(QStringLiteral("Grup")), found);
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("findMessage"))->text().isEmpty());
    }

    void emptyStockList()
    {
        // The rows are deleted behind the open list, and it is the click on the option box that
        // makes the list read the table again.
        tables->exec(QStringLiteral("DELETE FROM ZarvoBase"));
        box("CheckBox1")->click();
        QVERIFY(stock().isEmpty());
        waitForLists();
        // An empty list still has a total, shown as an amount of zero and not as a blank footer.
        QCOMPARE(grid()->footerText(QStringLiteral("Summa")), TextFormsMoney(0.0));
    }

private:
    static QString TextFormsMoney(double value);
};

#include "storage/TextForms.h"
QString StockListTest::TextFormsMoney(double value)
{
    // Expected totals are built by the program's own formatter, so the tests check the amounts and
    // do not depend on how money is written.
    return TextForms::money(value);
}

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(StockListTest)
#include "tst_stocklist.moc"
