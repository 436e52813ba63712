/*
 * Drives the reference-list pages of the settings tab through a real main window: a case fills the
 * tables, starts the program, clicks a list row, types a new value and presses the rename button.
 * It then compares the widgets, the record sets in memory and the stored rows. Cases on the folder
 * alone start with startWindow(); those on both engines call makeTables() first and
 * startOnTables() after it, and count() asks whichever tables are in use. Answers to the question
 * are queued in boxes before the click, and list contents are looked at after waitForLists().
 */
#include "EngineTables.h"
#include "TableLock.h"
#include "TypeText.h"
#include "WindowTest.h"
#include "gui/invoices/JournalArea.h"
#include "gui/settings/SettingsArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/TextEdit.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {
// The question is compared as a whole; the failure text is matched as the beginning of an error,
// since more text may follow it.
const QString question = QStringLiteral("Применить изменения по всей базе данных?");
const QString failed = QStringLiteral("Не удалось произвести обновление записи.\r\nПопробуйте перезапустить программу");
} // namespace

// The reference lists on the tab "Настройки", renamed the way a user does it.
class SettingsTabTest : public WindowTest<> {
    Q_OBJECT

    std::unique_ptr<PostgresServer> server;
    // The tables of a case that runs on both engines; the others use the folder alone.
    std::unique_ptr<EngineTables> tables;

    // Goes through the window at each call, so it can be used once startWindow() or
    // startOnTables() has made one.
    SettingsArea *area() const { return window->settingsArea(); }
    // Counts stored rows and not rows on the screen, so a case can tell what was written from what
    // is shown. The condition goes into the statement as it stands; values in it need their own
    // quotes.
    int count(const char *file, const QString &condition) const
    {
        // The part before the first dot is the table: "Invoice1.DB" becomes Invoice1, the name
        // both engines are asked for.
        const QString table = QString::fromLatin1(file).section(QLatin1Char('.'), 0, 0);
        const QString statement = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, condition);
        // A null tables means that the case runs on the folder that init() filled.
        return (tables ? tables->scalar(statement) : folder->scalar(QString::fromLatin1(file), statement)).toInt();
    }
    // The goods every case starts with.
    template <typename Tables>
    static void addGoods(const Tables &where)
    {
        where.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        where.addStock(QStringLiteral("Одежда"), QStringLiteral("Куртка"), 1, 900);
        where.addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 3, 50);
        where.addStock(QStringLiteral("Шапки"), QStringLiteral("Ушанка"), 3, 50);
    }
    // The tables of the case's engine, with the goods, and the settings that start the program on them.
    void makeTables()
    {
        // The _data function of the case has to supply a column named engine, or the fetch fails.
        QFETCH(Engine, engine);
        tables = std::make_unique<EngineTables>(engine, server.get());
        addGoods(*tables);
        // The settings must be written before startOnTables(), because the program is to find them
        // when it starts.
        tables->writeServerSettings();
    }
    // The program started over the case's tables, its window shown; start-up shows no box.
    void startOnTables()
    {
        // Takes the places of the case's tables and not those of folder, which init() has filled
        // as well and which would hide the engine under test.
        window = std::make_unique<MainWindow>(tables->places(), boxes, clock);
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Index 3 of the outer pages is the settings tab; the inner index picks the list. When that
    // inner page is already current, setting it again emits no change, and the rename box is then
    // loaded by entering the outer tab.
    void openPage(int page)
    {
        window->pageControl()->setCurrentIndex(3);
        area()->referenceListTabs()->setCurrentIndex(page);
    }
    // A click on the row of the page's list that shows the text.
    void clickListRow(int page, const QString &text)
    {
        // A search made while the lists are still being read could find no row and fail the case.
        waitForLists();
        DataGrid *grid = area()->listGrid(page);
        QAbstractItemModel *model = grid->tableView()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, 0);
            // A null value turns into an empty text here, so an empty argument finds the row that
            // has no value.
            if (cell.data().toString() == text) {
                // visualRect() answers in coordinates of the viewport, so the click is sent to the
                // viewport and not to the table view around it.
                QTest::mouseClick(grid->tableView()->viewport(), Qt::LeftButton, {},
                                  grid->tableView()->visualRect(cell).center());
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no row shows ") + text));
    }
    // Replaces the text in the box and nothing else: oldValue() stays at what the last load put
    // there, which is the value a rename looks for.
    void typeIntoRenameEdit(const QString &text)
    {
        area()->renameEdit()->setFocus();
        replaceText(area()->renameEdit(), text);
    }
    // The question comes up while the click is handled, so its answer has to be waiting in the
    // queue first. True agrees to the rename, false cancels it.
    void pressRename(bool answer)
    {
        boxes.answers.push_back(answer);
        QTest::mouseClick(area()->renameButton(), Qt::LeftButton);
        // The lists read again show the new value once their reads are in.
        waitForLists();
    }

private slots:
    // One server serves the whole run. Each EngineTables borrows a plain pointer to it, so the
    // server has to outlive them; cleanup() drops the tables after each case, and the member order
    // does the same at the end.
    void initTestCase() { server = std::make_unique<PostgresServer>(); }
    // Runs before each case, also before those that go on to make tables of their own; for them
    // the folder's goods play no part in the counts.
    void init()
    {
        makeFolder();
        addGoods(*folder);
    }
    void cleanup()
    {
        // The window goes before the tables, because the program works on them for as long as it
        // lives.
        closeWindow();
        tables.reset();
    }

    void pagesInTheirOrder()
    {
        startWindow();
        QTabWidget *lists = area()->referenceListTabs();
        QStringList tabs;
        for (int page = 0; page < lists->count(); ++page)
            tabs << lists->tabText(page);
        // The order matters beyond its looks, since the other cases address pages by number: 0
        // categories, 1 sections, 3 countries, 4 senders, 5 recipients, 6 the table settings.
        QCOMPARE(tabs, (QStringList{"Категории", "Раздел", "Фирма", "Страна", "Отправители", "Получатели", "Настройки таблицы"}));
        QCOMPARE(lists->tabPosition(), QTabWidget::West);
        QVERIFY(lists->tabBar()->font().bold());
        // Both lists go by page position. The numbers in the grid names do not follow the pages:
        // page 4 has DBGridEh11 and page 5 has DBGridEh4.
        const QStringList grids{"DBGridEh2", "DBGridEh3", "DBGridEh5", "DBGridEh6", "DBGridEh11", "DBGridEh4"};
        const QStringList titles{"Категория",   "Раздел",    "Фирма производитель", "Страна производитель",
                                 "Отправитель", "Получатель"};
        // Stops at six because the seventh page, the table settings, has no reference list.
        for (int page = 0; page < 6; ++page) {
            QCOMPARE(area()->listGrid(page)->objectName(), grids.at(page));
            QCOMPARE(area()->listGrid(page)->tableView()->model()->headerData(0, Qt::Horizontal).toString(), titles.at(page));
            // The expected value is true for pages 4 and 5, the senders and recipients, and false
            // for the four lists of goods.
            QCOMPARE(area()->listGrid(page)->autoFitWidths(), page >= 4);
        }
        QCOMPARE(area()->renameButton()->toolTip(), QStringLiteral("Обновить запись"));
    }

    void everyTabIsInSightAtTheDesignedSize()
    {
        startWindow();
        // The geometry below is meant for this size, so a window that starts larger or smaller has
        // to fail here first.
        QCOMPARE(window->size(), QSize(1027, 650));
        window->pageControl()->setCurrentIndex(3);
        QTabWidget *lists = area()->referenceListTabs();
        QTabBar *tabs = lists->tabBar();
        // The tab bar may take a moment to appear after the page change, and a hidden one has an
        // empty visible region.
        QTRY_VERIFY(tabs->isVisible());
        // The visible region leaves out what a parent widget cuts off, so a tab that runs past the
        // edge is not contained in it. It shares its coordinates with tabRect(); the check against
        // the window needs mapTo() to convert them.
        const QRect inSight = tabs->visibleRegion().boundingRect();
        QCOMPARE(lists->count(), 7);
        for (int page = 0; page < lists->count(); ++page) {
            const QRect tab = tabs->tabRect(page);
            QVERIFY2(inSight.contains(tab), qPrintable(lists->tabText(page)));
            QVERIFY(window->rect().contains(QRect(tabs->mapTo(window.get(), tab.topLeft()), tab.size())));
        }
        // A QTabBar brings up its scroll buttons when the tabs do not fit, so a visible arrow
        // would mean that some tab is out of sight.
        for (const QToolButton *arrow : tabs->findChildren<QToolButton *>())
            QVERIFY(!arrow->isVisible());
        // Each whole caption fits across its tab.
        for (int page = 0; page < lists->count(); ++page)
            QVERIFY(tabs->fontMetrics().horizontalAdvance(lists->tabText(page)) < tabs->tabRect(page).width());

        // A click on the last tab and on the first, as on any page, shows the page as a change does.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(6).center());
        QCOMPARE(lists->currentIndex(), 6);
        // The table settings have no value to rename, so the box hides on this page and has to
        // return with page 0.
        QVERIFY(!area()->renameEdit()->isVisible());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(lists->currentIndex(), 0);
        QVERIFY(area()->renameEdit()->isVisible());
        // Обувь is the first of the three categories in the list's order, and the cursor stands
        // there after the start.
        QCOMPARE(area()->renameEdit()->text(), QStringLiteral("Обувь"));

        // The keys walk the column: Down and Up, Right and Left, Ctrl+Tab and Ctrl+Shift+Tab.
        tabs->setFocus();
        // Qt reports Shift+Tab as Key_Backtab, so the last entry sends that key together with both
        // modifiers.
        const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys{{Qt::Key_Down, {}},
                                                                    {Qt::Key_Down, {}},
                                                                    {Qt::Key_Up, {}},
                                                                    {Qt::Key_Right, {}},
                                                                    {Qt::Key_Left, {}},
                                                                    {Qt::Key_Tab, Qt::ControlModifier},
                                                                    {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}};
        // The page expected after each press, starting from page 0: Down 1, Down 2, Up 1, Right 2,
        // Left 1, Ctrl+Tab 2, Ctrl+Shift+Tab 1. The two lists must stay equally long.
        const QList<int> pages{1, 2, 1, 2, 1, 2, 1};
        for (qsizetype press = 0; press < keys.size(); ++press) {
            QTest::keyClick(tabs, keys.at(press).first, keys.at(press).second);
            QCOMPARE(lists->currentIndex(), pages.at(press));
        }
        // The walk ended on page 1, so moving by keys has to load the box from the current
        // sections record, just as a click does.
        QCOMPARE(area()->renameEdit()->text(), window->stockLists().sections.text(QStringLiteral("Podgroup")));
        // From page 1 the first Up reaches page 0; the second has nowhere to go and must not wrap
        // round to page 6.
        QTest::keyClick(tabs, Qt::Key_Up);
        QTest::keyClick(tabs, Qt::Key_Up);
        QCOMPARE(lists->currentIndex(), 0); // the first tab stays the first
    }

    void settingsPageHidesTheBoxAndAListPageShowsItLoaded()
    {
        startWindow();
        openPage(0);
        QVERIFY(area()->renameEdit()->isVisible());
        QCOMPARE(area()->renameEdit()->text(), QStringLiteral("Обувь"));
        area()->referenceListTabs()->setCurrentIndex(6);
        QVERIFY(!area()->renameEdit()->isVisible());
        QVERIFY(!area()->renameButton()->isVisible());
        // The cursor is placed while another page shows, so the text checked below has to come
        // from the load on entering page 3. The goods name no country, and the box must lose the
        // Обувь it held from page 0.
        window->stockLists().countries.moveTo(0);
        area()->referenceListTabs()->setCurrentIndex(3);
        QVERIFY(area()->renameEdit()->isVisible());
        QVERIFY(area()->renameButton()->isVisible());
        QCOMPARE(area()->renameEdit()->text(), QString());
        // Senders: an empty list loads an empty text.
        area()->referenceListTabs()->setCurrentIndex(4);
        QCOMPARE(area()->renameEdit()->text(), QString());
        // The old value is emptied along with the text, so nothing of the page before is left for
        // a rename to act on.
        QCOMPARE(area()->oldValue(), QString());
    }

    void typingThenSwitchingPageReplacesTheText()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Кеды"), 1, 1, QStringLiteral("2004-01-26"),
                         QStringLiteral("Летняя"));
        startWindow();
        openPage(0);
        clickListRow(0, QStringLiteral("Одежда"));
        QCOMPARE(area()->oldValue(), QStringLiteral("Одежда"));
        typeIntoRenameEdit(QStringLiteral("что-то своё"));
        QCOMPARE(area()->oldValue(), QStringLiteral("Одежда")); // typing does not renew it
        area()->referenceListTabs()->setCurrentIndex(1);
        // Changing the page throws the typed text away without a question and loads both the text
        // and the old value from the new page's record.
        QCOMPARE(area()->renameEdit()->text(), window->stockLists().sections.text(QStringLiteral("Podgroup")));
        QCOMPARE(area()->oldValue(), area()->renameEdit()->text());
        // Entering the tab again loads the page's current value afresh.
        typeIntoRenameEdit(QStringLiteral("снова своё"));
        // The inner page stays at 1 during this round trip, so the fresh load can come from the
        // change of the outer tab alone.
        window->pageControl()->setCurrentIndex(0);
        window->pageControl()->setCurrentIndex(3);
        QCOMPARE(area()->renameEdit()->text(), window->stockLists().sections.text(QStringLiteral("Podgroup")));
    }

    // Supplies the engine column that makeTables() fetches, so the case runs once for each engine.
    void renamingACategory_data() { EngineTables::addEngineRows(); }
    void renamingACategory()
    {
        makeTables();
        // An invoice line of the category is written too, to show further down that the rename
        // leaves invoices as they were.
        const int header = tables->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("А"), QStringLiteral("Б"), 1);
        tables->addLine(header, QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 100);
        startOnTables();
        openPage(0);
        // The cursor starts on Обувь, so another row is clicked first; that makes the next click a
        // real change of row.
        clickListRow(0, QStringLiteral("Одежда"));
        QCOMPARE(area()->renameEdit()->text(), QStringLiteral("Одежда"));
        clickListRow(0, QStringLiteral("Обувь"));
        QCOMPARE(window->stockLists().categories.currentRow(), 0);
        typeIntoRenameEdit(QStringLiteral("Ботинки и сапоги"));
        // The stock list is put on its last row so that finding it on row 0 after the rename
        // proves a new read.
        window->stockLists().list.last();
        pressRename(true);
        QCOMPARE(boxes.texts(), QStringList{question});
        // Both goods of the category, Сапоги and Туфли, are renamed by the one action.
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Ботинки и сапоги'")), 2);
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Обувь'")), 0);
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Одежда'")), 1);
        // The invoice lines keep the old value.
        QCOMPARE(count("Invoice2.DB", QStringLiteral("Name='Обувь'")), 1);
        // The list shows the new name in its place in the list's order; the cursor keeps its row number.
        QCOMPARE(window->stockLists().categories.rowCount(), 3);
        QCOMPARE(window->stockLists().categories.valueAt(0, QStringLiteral("Name")).toString(),
                 QStringLiteral("Ботинки и сапоги"));
        QCOMPARE(window->stockLists().categories.currentRow(), 0);
        QCOMPARE(window->stockLists().list.currentRow(), 0); // the stock list was read again
        QCOMPARE(area()->renameEdit()->text(), QStringLiteral("Ботинки и сапоги"));
        // The box is not loaded again by the rename: it keeps the typed text, and the old value
        // stays until a row or page is chosen.
        QCOMPARE(area()->oldValue(), QStringLiteral("Обувь"));
        // Renaming to a value in use merges the two entries.
        clickListRow(0, QStringLiteral("Шапки"));
        typeIntoRenameEdit(QStringLiteral("Одежда"));
        pressRename(true);
        // Шапки was row 2 of three. With it merged into Одежда two rows are left, so the cursor
        // cannot keep its number and ends on the last row, 1. Куртка and Ушанка now share the
        // category, which gives the stored count of 2.
        QCOMPARE(window->stockLists().categories.rowCount(), 2);
        QCOMPARE(window->stockLists().categories.currentRow(), 1);
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Одежда'")), 2);
    }

    void renamingASenderRenamesItAsARecipientToo_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("page");
        // Two engines times two pages give four runs; 4 and 5 are the page numbers of senders and
        // recipients.
        for (const auto &[engine, name] : {std::pair{Engine::Folder, "folder"}, std::pair{Engine::Server, "server"}}) {
            QTest::addRow("%s, Отправители", name) << engine << 4;
            QTest::addRow("%s, Получатели", name) << engine << 5;
        }
    }
    void renamingASenderRenamesItAsARecipientToo()
    {
        QFETCH(int, page);
        makeTables();
        // Альфа stands once as sender and once as recipient, so a rename from either page has to
        // change two headers. The third header names neither and fills the lists with other
        // entries.
        tables->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Альфа"), QStringLiteral("Склад"), 1);
        tables->addHeader(QStringLiteral("2004-01-27 10:00:00"), QStringLiteral("Склад"), QStringLiteral("Альфа"), 1);
        tables->addHeader(QStringLiteral("2004-01-28 10:00:00"), QStringLiteral("Бета"), QStringLiteral("Гамма"), 1);
        startOnTables();
        openPage(page);
        clickListRow(page, QStringLiteral("Альфа"));
        // Noted before the rename, because the cursor is checked by row number and not by value:
        // the new name starts with another letter and may sort to another place.
        const int row = page == 4 ? window->invoiceLists().senders.currentRow() : window->invoiceLists().recipients.currentRow();
        // The quotation marks in the name check that it passes through the update and the lists
        // unchanged.
        typeIntoRenameEdit(QStringLiteral("ООО \"Альфа\""));
        pressRename(true);
        QCOMPARE(boxes.texts(), QStringList{question});
        QCOMPARE(count("Invoice1.DB", QStringLiteral("Sender='ООО \"Альфа\"'")), 1);
        QCOMPARE(count("Invoice1.DB", QStringLiteral("Recipien='ООО \"Альфа\"'")), 1);
        QCOMPARE(count("Invoice1.DB", QStringLiteral("Sender='Альфа' OR Recipien='Альфа'")), 0);
        QCOMPARE(page == 4 ? window->invoiceLists().senders.currentRow() : window->invoiceLists().recipients.currentRow(), row);
        // The journal shows the new name at once.
        QCOMPARE(window->invoiceLists().journal.valueAt(0, QStringLiteral("Sender")).toString(), QStringLiteral("ООО \"Альфа\""));
        // Row 0 of the journal is the header of the 26th, which has the name as sender; row 1 is
        // that of the 27th, which has it as recipient.
        QCOMPARE(window->invoiceLists().journal.valueAt(1, QStringLiteral("Recipien")).toString(),
                 QStringLiteral("ООО \"Альфа\""));
        // Both lists know the new name.
        for (RecordSet *list : {&window->invoiceLists().senders, &window->invoiceLists().recipients}) {
            // Each list is searched from end to end, since the place of the new name depends on
            // the sort order.
            bool found = false;
            for (int each = 0; each < list->rowCount(); ++each)
                found = found || list->valueAt(each, 0).toString() == QStringLiteral("ООО \"Альфа\"");
            QVERIFY2(found, qPrintable(list->name()));
        }
    }

    void cancelRenamesNothingYetReadsTheStockListAgain()
    {
        startWindow();
        openPage(0);
        clickListRow(0, QStringLiteral("Обувь"));
        typeIntoRenameEdit(QStringLiteral("Новое"));
        // Written behind the window's back, as from another computer. The open list still has 4
        // rows, so the 5 found after cancelling can come from nothing but a new read.
        folder->addStock(QStringLiteral("Другая станция"), QStringLiteral("добавила"), 1, 1);
        QCOMPARE(window->stockLists().list.rowCount(), 4);
        pressRename(false);
        QCOMPARE(boxes.texts(), QStringList{question});
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Новое'")), 0);
        QCOMPARE(window->stockLists().list.rowCount(), 5);
        // The record added above brought a fourth category, and the 3 here show that cancelling
        // left this list alone.
        QCOMPARE(window->stockLists().categories.rowCount(), 3); // the list was not read again
    }

    void enterOnAListRowLoadsItFromTheKeyboard()
    {
        startWindow();
        openPage(0);
        QTableView *view = area()->listGrid(0)->tableView();
        view->setFocus();
        // The cursor starts on row 0, Обувь, so one step down is Одежда. Moving is followed by
        // Return, which does what a click does: it loads the text and the old value.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(area()->renameEdit()->text(), QStringLiteral("Одежда"));
        QCOMPARE(area()->oldValue(), QStringLiteral("Одежда"));
    }

    void emptyValueAlsoStandsForNoValueAtAll()
    {
        // The four goods of addGoods() name no section and this record has NULL there. In SQL a
        // comparison of NULL with an empty text is not true, so the rename has to look for both to
        // reach the count of 5.
        folder->exec(QStringLiteral("ZarvoBase.DB"),
                     QStringLiteral(
                         "INSERT INTO ZarvoBase (Name, Grup, Podgroup, Kol, Price) VALUES ('Обувь', 'Без раздела', NULL, 1, 1)"));
        startWindow();
        openPage(1);
        clickListRow(1, QString());
        typeIntoRenameEdit(QStringLiteral("Прочее"));
        pressRename(true);
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Podgroup='Прочее'")), 5);
    }

    void failureIsReportedAndTheStockListStillReadAgain()
    {
        startWindow();
        // A short wait lets the rename give up on the locked table quickly instead of holding up
        // the run.
        window->database().setBusyTimeout(100ms);
        openPage(0);
        clickListRow(0, QStringLiteral("Обувь"));
        typeIntoRenameEdit(QStringLiteral("Новое"));
        {
            // The lock lasts for the whole attempt and ends with the block, before count() reads
            // the same table.
            TableLock lock(folder->dataFile(QStringLiteral("ZarvoBase.DB")), TableLock::Kind::Write);
            pressRename(true);
        }
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().startsWith(failed), qPrintable(boxes.errors().first()));
        QCOMPARE(count("ZarvoBase.DB", QStringLiteral("Name='Новое'")), 0);
        // A failed rename must not leave the lists closed, or the tab would have nothing to show
        // until the next start.
        QVERIFY(window->stockLists().list.isOpen());
        QVERIFY(window->stockLists().categories.isOpen());
    }

    void senderRenameChangesBothFieldsOrNeither()
    {
        folder->addHeader(QStringLiteral("2004-01-26 10:00:00"), QStringLiteral("Альфа"), QStringLiteral("Альфа"), 1);
        // The second of the two updates fails.
        folder->exec(QStringLiteral("Invoice1.DB"),
                     QStringLiteral("CREATE TRIGGER NoRecipientChange BEFORE UPDATE OF Recipien ON "
                                    "Invoice1 BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        startWindow();
        openPage(4);
        clickListRow(4, QStringLiteral("Альфа"));
        typeIntoRenameEdit(QStringLiteral("Бета"));
        pressRename(true);
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().startsWith(failed), qPrintable(boxes.errors().first()));
        // The sender still being Альфа shows that the first update, which had gone through, was
        // undone together with the refused one.
        QCOMPARE(count("Invoice1.DB", QStringLiteral("Sender='Альфа' AND Recipien='Альфа'")), 1);
        // A transaction left open would take in the writes that follow and keep them from being
        // stored.
        QVERIFY(!window->database().inTransaction());
    }
};

// Makes a main() that sets up the application object and runs the slots. The class is declared in
// a .cpp file with Q_OBJECT, so the .moc file has to be included after it.
QTEST_MAIN(SettingsTabTest)
#include "tst_settingstab.moc"
