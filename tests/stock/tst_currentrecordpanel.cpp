/*
 * Drives the current-record panel inside the running main window and compares its editors, the
 * message boxes and the stored rows. A case first adds stock records, then calls start(), and
 * after that clicks rows, types and presses the update button; answers to questions are queued in
 * boxes before the press. The panel writes to the record it loaded last, which need not be the
 * current row of the list, and several cases depend on that difference. Tables are made afresh in
 * init() and the window is closed in cleanup(), so no case sees the records of another.
 */
#include "EngineWindowTest.h"
#include "FixedClock.h"
#include "ScriptedMessageBoxes.h"
#include "TypeText.h"
#include "gui/app/MainWindow.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/NumberEdit.h"
#include "gui/widgets/TextEdit.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCompleter>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>

#include <memory>

namespace {

// The order is a contract: typeEdits() and the lists of expected texts match their entries to
// these editors by index. The number editors are left out because they have values and limits of
// their own.
QList<QLineEdit *> textEditors(const CurrentRecordPanel *panel)
{
    return {panel->categoryEdit(), panel->nameEdit(),  panel->sectionEdit(),
            panel->articleEdit(),  panel->makerEdit(), panel->countryEdit()};
}

QList<QLineEdit *> allEditors(const CurrentRecordPanel *panel)
{
    return textEditors(panel) << panel->quantityEdit() << panel->priceEdit();
}

} // namespace

// The current-record panel of the real main window, on the table files and on a server alike.
class CurrentRecordPanelTest : public EngineWindowTest<> {
    Q_OBJECT

    CurrentRecordPanel *panel() const { return window->currentRecordPanel(); }
    // Like panel(), this goes through the window, so it may be called only after start().
    RecordSet &stockList() const { return window->stockLists().list; }

    void start() { startWindow(); }

    // Returns the ID of the new record. The name is worked into all six texts, so a value that
    // ends up in the wrong field or comes from the wrong record shows in a comparison.
    int addRecord(const QString &name, double kol, double price, const QString &data = QStringLiteral("2004-01-20"))
    {
        return tables->addStock(QStringLiteral("Кат-") + name, QStringLiteral("Товар ") + name, kol, price, data,
                                QStringLiteral("Разд-") + name, QStringLiteral("А-") + name, QStringLiteral("Фирма ") + name,
                                QStringLiteral("Страна ") + name);
    }

    // Every stored field of one stock record, for before-and-after comparisons: no value as an
    // empty text, numbers as the table files' engine writes its floating-point values (5.0, 99.5).
    QString stored(int id) const
    {
        // The column names do not match the captions: Name holds the category and Grup the name of
        // the goods. In SQLite, printf with %s turns NULL into an empty text, so this branch needs
        // no COALESCE.
        if (!tables->isServer())
            return tables
                ->scalar(QStringLiteral("SELECT printf('%s|%s|%s|%s|%s|%s|%s|%s|%s', Name, Grup, Podgroup, Artikul, "
                                        "Firma, Strana, Kol, Price, Data) FROM ZarvoBase WHERE ID=?"),
                         {id})
                .toString();
        // The field name is put into the statement as text, since a column cannot be a bound
        // parameter; it comes from the literals below. The ID is bound.
        const auto number = [this, id](const char *field) {
            const QVariant value =
                tables->scalar(QStringLiteral("SELECT %1 FROM ZarvoBase WHERE ID=?").arg(QString::fromLatin1(field)), {id});
            if (value.isNull())
                return QString();
            const QString text = QString::number(value.toDouble(), 'g', 15);
            // A whole number gets .0 added, so 5 becomes 5.0 as in the other branch, while 99.5
            // and forms with an exponent stay as they are.
            return text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('e')) ? text : text + QStringLiteral(".0");
        };
        // concat_ws leaves out NULL arguments together with their separators. COALESCE turns them
        // into empty texts, so the fields keep their positions.
        const QString texts =
            tables
                ->scalar(QStringLiteral("SELECT concat_ws('|', COALESCE(Name, ''), COALESCE(Grup, ''), COALESCE(Podgroup, ''), "
                                        "COALESCE(Artikul, ''), COALESCE(Firma, ''), COALESCE(Strana, '')) "
                                        "FROM ZarvoBase WHERE ID=?"),
                         {id})
                .toString();
        const QString data = tables->scalar(QStringLiteral("SELECT Data FROM ZarvoBase WHERE ID=?"), {id}).toString();
        return QStringList{texts, number("Kol"), number("Price"), data}.join(QLatin1Char('|'));
    }

    void clickStockRow(int row)
    {
        QTableView *grid = window->stockList()->grid()->tableView();
        const QRect cell = grid->visualRect(grid->model()->index(row, 2));
        // A failing check here marks the test as failed but returns from this helper alone, and
        // the calling case goes on.
        QVERIFY(cell.isValid());
        // visualRect gives viewport coordinates, so the click is sent to the viewport and not to
        // the view around it.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Changes all six texts and the price, with a comma as the decimal sign. The quantity is left
    // out: it is read-only in this state, and a write-back must leave Kol alone. The texts stand
    // in the order of textEditors().
    void typeEdits()
    {
        const QStringList texts{QStringLiteral("Новая категория"), QStringLiteral("Новое имя"),
                                QStringLiteral("Новый раздел"),    QStringLiteral("Н-1"),
                                QStringLiteral("Новая фирма"),     QStringLiteral("Новая страна")};
        const QList<QLineEdit *> editors = textEditors(panel());
        for (int i = 0; i < editors.size(); ++i)
            replaceText(editors.at(i), texts.at(i));
        replaceText(panel()->priceEdit(), QStringLiteral("99,5"));
    }

    // An update may ask a question before it writes, so boxes.answers has to be filled before this
    // is called.
    void pressUpdate() { QTest::mouseClick(panel()->updateRecordButton(), Qt::LeftButton); }

private slots:
    // Every case runs on both engines.
    void initTestCase_data() { EngineTables::addEngineRows(); }
    void init()
    {
        // The engine comes from the global rows of initTestCase_data(). init() runs before every
        // case and every data row, so each starts on new tables.
        QFETCH_GLOBAL(Engine, engine);
        makeTables(engine);
    }
    void cleanup() { closeWindow(); }

    void startUpStateWithAnEmptyStockList()
    {
        start();
        CurrentRecordPanel *p = panel();
        QCOMPARE(p->title(), QStringLiteral("Текущая запись"));
        // At the bottom of the right panel, below the room left for the pending invoice.
        auto *rightLayout = qobject_cast<QVBoxLayout *>(window->findChild<QWidget *>(QStringLiteral("SecretPanel1"))->layout());
        QVERIFY(rightLayout);
        QCOMPARE(rightLayout->itemAt(rightLayout->count() - 1)->widget(), p);
        for (QLineEdit *editor : textEditors(p)) {
            QVERIFY2(editor->text().isEmpty(), qPrintable(editor->objectName()));
            QVERIFY(!editor->isReadOnly());
        }
        for (QLineEdit *editor : allEditors(p))
            QVERIFY(!editor->isModified());
        QCOMPARE(p->quantityEdit()->value(), 0.0);
        QCOMPARE(p->quantityEdit()->text(), QStringLiteral("0"));
        QVERIFY(p->quantityEdit()->isReadOnly());
        QCOMPARE(p->quantityEdit()->minValue(), 0.0);
        // This is the limit at start. After setInvoiceMode(InvoiceMode::Idle) the same editor has
        // 100000000 instead, as the shipment case checks.
        QCOMPARE(p->quantityEdit()->maxValue(), 1000000.0);
        QCOMPARE(p->priceEdit()->value(), 0.0);
        QCOMPARE(p->priceEdit()->text(), QStringLiteral("0,00"));
        QVERIFY(!p->priceEdit()->isReadOnly());
        // Equal limits do not restrict the price: typeEdits() enters 99,5 in this same state and
        // the write-back stores 99.5.
        QCOMPARE(p->priceEdit()->minValue(), p->priceEdit()->maxValue());
        QVERIFY(p->loadedId().isNull());

        const std::pair<const char *, QToolButton *> buttons[] = {
            {"Изменить (обновить) запись в основной таблице", p->updateRecordButton()},
            {"Удалить запись из накладной", p->removeLineButton()},
            {"Добавить запись в накладную", p->addLineButton()},
        };
        for (const auto &[hint, button] : buttons) {
            QCOMPARE(button->toolTip(), QString::fromUtf8(hint));
            QCOMPARE(button->accessibleName(), QString::fromUtf8(hint));
            // The buttons can be reached with Tab but take no focus on a click, which
            // buttonsLeaveTheFocusInTheEditor() relies on.
            QCOMPARE(button->focusPolicy(), Qt::TabFocus);
            QVERIFY(button->autoRaise());
            QVERIFY(!button->icon().isNull());
        }
        QVERIFY(p->updateRecordButton()->isVisible());
        // isHidden() tells that the button itself was hidden, whatever the state of its parents.
        // isVisible() above also needs the whole window to be shown.
        QVERIFY(p->removeLineButton()->isHidden());
        QVERIFY(p->addLineButton()->isHidden());

        // Pairs each caption with the object name of the editor it must lead to, which ties the
        // label's buddy to the right field.
        const std::pair<const char *, const char *> labels[] = {
            {"Категория:", "DBLookupComboboxEh2"}, {"Наименование:", "DBEditEh2"},
            {"Раздел:", "DBLookupComboboxEh4"},    {"Артикул:", "DBEditEh1"},
            {"Фирма:", "DBLookupComboboxEh6"},     {"Страна:", "DBLookupComboboxEh7"},
            {"Кол-во:", "DBNumberEditEh2"},        {"Цена:", "DBNumberEditEh1"},
        };
        for (const auto &[caption, editor] : labels) {
            const QLabel *label = nullptr;
            for (const QLabel *candidate : p->findChildren<QLabel *>())
                if (candidate->text() == QString::fromUtf8(caption))
                    label = candidate;
            // Stops before the buddy is used if no label has this caption or the label leads
            // nowhere.
            QVERIFY2(label && label->buddy(), caption);
            QCOMPARE(label->buddy()->objectName(), QString::fromLatin1(editor));
        }
        QVERIFY(p->nameEdit()->font().bold());
        QCOMPARE(p->nameEdit()->palette().color(QPalette::Text), QColor(Qt::red));
        QVERIFY(p->articleEdit()->font().bold());
        QCOMPARE(p->articleEdit()->palette().color(QPalette::Text), QColor(Qt::blue));
    }

    void loadsTheFirstRecordAtStartAndEachClickedOne()
    {
        addRecord(QStringLiteral("1"), 4, 12.5);
        const int second = addRecord(QStringLiteral("2"), 3, 7.25);
        start();
        CurrentRecordPanel *p = panel();
        QCOMPARE(p->nameEdit()->text(), QStringLiteral("Товар 1"));
        QCOMPARE(p->priceEdit()->text(), QStringLiteral("12,50"));
        QCOMPARE(p->quantityEdit()->value(), 4.0);

        // Unsaved typing is left in the editors on purpose for the click: loading row 1 must
        // replace it and clear the modified flags.
        typeEdits();
        clickStockRow(1);
        QCOMPARE(stockList().currentRow(), 1);
        QCOMPARE(p->loadedId().toInt(), second);
        const QStringList expected{QStringLiteral("Кат-2"), QStringLiteral("Товар 2"), QStringLiteral("Разд-2"),
                                   QStringLiteral("А-2"),   QStringLiteral("Фирма 2"), QStringLiteral("Страна 2")};
        const QList<QLineEdit *> editors = textEditors(p);
        for (int i = 0; i < editors.size(); ++i)
            QCOMPARE(editors.at(i)->text(), expected.at(i));
        QCOMPARE(p->priceEdit()->value(), 7.25);
        QCOMPARE(p->quantityEdit()->value(), 3.0);
        for (QLineEdit *editor : allEditors(p))
            QVERIFY2(!editor->isModified(), qPrintable(editor->objectName()));

        // The drop-down lists offer the stock table's values.
        const QCompleter *categories = p->categoryEdit()->completer();
        // Both records have a category of their own, so the list has two entries and the second is
        // at index 1. The text is read from the completion column, since the model may have
        // others.
        QCOMPARE(categories->model()->rowCount(), 2);
        QCOMPARE(categories->model()->index(1, categories->completionColumn()).data().toString(), QStringLiteral("Кат-2"));
        QCOMPARE(
            p->countryEdit()->completer()->model()->index(0, p->countryEdit()->completer()->completionColumn()).data().toString(),
            QStringLiteral("Страна 1"));
    }

    void writeBackChangesExactlyTheShownRecord()
    {
        const int first = addRecord(QStringLiteral("1"), 2, 10);
        // A quantity of 0 makes this the record that the check box hides. It stands between the
        // other two, so after hiding it the row numbers no longer follow the order of adding.
        const int soldOut = addRecord(QStringLiteral("2"), 0, 20);
        const int shown = addRecord(QStringLiteral("3"), 5, 30, QStringLiteral("2003-05-05"));
        start();
        // Sold-out goods hidden, and a filter in force.
        window->stockList()->zeroCheckBox()->setChecked(true);
        const QString zeroStatement = StockLists::nonZeroStatement();
        QCOMPARE(stockList().statement(), zeroStatement);
        // The filter takes effect with refresh(). Together with the hidden zero rows it leaves the
        // quantities 2 and 5, so row 1 is the third record.
        stockList().setFilter({{QStringLiteral("Kol"), Condition::Op::Greater, 1}});
        stockList().refresh();
        QCOMPARE(stockList().rowCount(), 2);
        const QString firstBefore = stored(first);
        const QString soldOutBefore = stored(soldOut);
        clickStockRow(1);
        QCOMPARE(panel()->loadedId().toInt(), shown);

        typeEdits();
        boxes.answers = {true};
        pressUpdate();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("Применить изменения?")});
        QCOMPARE(int(boxes.shown.first().kind), int(ScriptedMessageBoxes::Kind::Question));
        // The six texts and the price are new, while the quantity 5.0 and the date stay as they
        // were added. A date different from the default makes an overwritten one visible.
        QCOMPARE(stored(shown),
                 QStringLiteral("Новая категория|Новое имя|Новый раздел|Н-1|Новая фирма|Новая страна|5.0|99.5|2003-05-05"));
        QCOMPARE(stored(first), firstBefore);
        QCOMPARE(stored(soldOut), soldOutBefore);
        // The list was reopened as it was and stands on the same row; it shows the new texts.
        QCOMPARE(stockList().statement(), zeroStatement);
        QCOMPARE(stockList().filter().size(), 1);
        QCOMPARE(stockList().rowCount(), 2);
        QCOMPARE(stockList().currentRow(), 1);
        // Grup is the column behind the name editor, so it has to show the new name.
        QCOMPARE(stockList().text(QStringLiteral("Grup")), QStringLiteral("Новое имя"));
        // The editors keep their texts and modified flags.
        QCOMPARE(panel()->nameEdit()->text(), QStringLiteral("Новое имя"));
        // The flag must stay set after a successful write, because a press with nothing modified
        // does nothing and the second press below would then be ignored.
        QVERIFY(panel()->nameEdit()->isModified());

        // Pressing again without a new click asks again and writes the same values again.
        tables->exec(QStringLiteral("UPDATE ZarvoBase SET Grup='другое' WHERE ID=?"), {shown});
        boxes.answers = {true};
        pressUpdate();
        // One question for each press and no further box, so the second write went through as
        // quietly as the first.
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown.last().text, QStringLiteral("Применить изменения?"));
        QCOMPARE(tables->scalar(QStringLiteral("SELECT Grup FROM ZarvoBase WHERE ID=?"), {shown}).toString(),
                 QStringLiteral("Новое имя"));
    }

    void writeBackGoesToTheLoadedRecordWhenTheListHasMoved()
    {
        const int loaded = addRecord(QStringLiteral("1"), 2, 10);
        const int other = addRecord(QStringLiteral("2"), 3, 20);
        start();
        const QString otherBefore = stored(other);
        // The current row moves without a click (by keyboard, or the refresh button).
        stockList().moveTo(1);
        // The list now stands on the second record while the editors still hold the first, and it
        // is the first that must be written.
        replaceText(panel()->nameEdit(), QStringLiteral("Исправлено"));
        replaceText(panel()->sectionEdit(), QString());
        boxes.answers = {true};
        pressUpdate();
        QCOMPARE(stored(other), otherBefore);
        // The cleared section shows as two bars in a row. The untouched fields, among them
        // quantity 2.0 and price 10.0, come back as they were.
        QCOMPARE(stored(loaded), QStringLiteral("Кат-1|Исправлено||А-1|Фирма 1|Страна 1|2.0|10.0|2004-01-20"));
        // stored() shows NULL and an empty text alike, so a query of its own checks that the
        // cleared field was written as an empty text.
        QVERIFY(!tables->scalar(QStringLiteral("SELECT Podgroup IS NULL FROM ZarvoBase WHERE ID=?"), {loaded}).toBool());
        // Reopening the list after the write must not pull it back to the record that was written.
        QCOMPARE(stockList().currentRow(), 1);
    }

    // shown lists the texts of the boxes expected for a row: none if nothing was typed, and the
    // one question if the user then says no.
    void nothingModifiedOrCancelledWritesNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing modified") << false << QStringList{};
        QTest::newRow("cancelled") << true << QStringList{QStringLiteral("Применить изменения?")};
    }
    void nothingModifiedOrCancelledWritesNothing()
    {
        QFETCH(bool, edit);
        QFETCH(QStringList, shown);
        const int id = addRecord(QStringLiteral("1"), 2, 10);
        start();
        const QString before = stored(id);
        if (edit)
            typeEdits();
        boxes.answers = {false};
        // Set up after start(), so the opening of the list at start-up is not counted and any
        // signal comes from the press.
        QSignalSpy reopened(&stockList(), &RecordSet::opened);
        pressUpdate();
        QCOMPARE(boxes.texts(), shown);
        QCOMPARE(stored(id), before);
        QCOMPARE(reopened.count(), 0);
        QCOMPARE(panel()->nameEdit()->text(), edit ? QStringLiteral("Новое имя") : QStringLiteral("Товар 1"));
    }

    void databaseErrorShowsTheErrorAndKeepsTheEditors()
    {
        const int id = addRecord(QStringLiteral("1"), 2, 10);
        start();
        // Makes the engine reject updates of the stock table with this text, which must then
        // appear in the error box. The queued answer of yes lets the panel get as far as the
        // write.
        tables->refuse(QStringLiteral("UPDATE"), QStringLiteral("ZarvoBase"), QStringLiteral("запись занята"));
        const QString before = stored(id);
        typeEdits();
        boxes.answers = {true};
        QSignalSpy reopened(&stockList(), &RecordSet::opened);
        pressUpdate();
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(QStringLiteral("запись занята")), qPrintable(boxes.errors().first()));
        QCOMPARE(reopened.count(), 0);
        QCOMPARE(stored(id), before);
        QCOMPARE(panel()->nameEdit()->text(), QStringLiteral("Новое имя"));
        // The price still reads as typed, 99,5, and has not been reformatted to two decimals or
        // loaded again.
        QCOMPARE(panel()->priceEdit()->text(), QStringLiteral("99,5"));
    }

    void emptyPriceIsReportedBeforeAnythingIsAsked()
    {
        const int id = addRecord(QStringLiteral("1"), 2, 10);
        start();
        const QString before = stored(id);
        replaceText(panel()->priceEdit(), QString());
        // A yes is ready, so if the question were asked in spite of the empty price, the write
        // would follow and the checks below would notice it.
        boxes.answers = {true};
        pressUpdate();
        QCOMPARE(boxes.errors(), QStringList{QStringLiteral("Проверьте цену: в поле «Цена:» должно быть число.")});
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(stored(id), before);
    }

    void recordDeletedElsewhereIsReported()
    {
        const int id = addRecord(QStringLiteral("1"), 2, 10);
        addRecord(QStringLiteral("2"), 3, 20);
        start();
        // The row is deleted past the window, so the panel still holds its ID and the update finds
        // no record to change.
        tables->exec(QStringLiteral("DELETE FROM ZarvoBase WHERE ID=?"), {id});
        typeEdits();
        boxes.answers = {true};
        pressUpdate();
        // The question comes first and the notice second; it is a plain message, not an error,
        // since the statement itself did not fail.
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(int(boxes.shown.last().kind), int(ScriptedMessageBoxes::Kind::Plain));
        QVERIFY2(boxes.shown.last().text.startsWith(QStringLiteral("Запись не изменена")), qPrintable(boxes.shown.last().text));
        QCOMPARE(stockList().rowCount(), 1); // the list shows the table as it is now
        // The table holds just the other record, so the write did not bring the deleted one back.
        QCOMPARE(tables->scalar(QStringLiteral("SELECT COUNT(*) FROM ZarvoBase")).toInt(), 1);
    }

    void shipmentLimitsTheQuantityToTheStock_data()
    {
        QTest::addColumn<double>("kol");
        QTest::addColumn<bool>("quantityReadOnly");
        QTest::newRow("sold out") << 0.0 << true;
        QTest::newRow("in stock") << 7.0 << false;
        QTest::newRow("fractional stock") << 2.5 << false;
    }
    void shipmentLimitsTheQuantityToTheStock()
    {
        QFETCH(double, kol);
        QFETCH(bool, quantityReadOnly);
        // The first record has a stock of 3, unlike any row of the data, so the limit after the
        // click cannot be left over from it.
        addRecord(QStringLiteral("1"), 3, 10);
        addRecord(QStringLiteral("2"), kol, 10);
        start();
        CurrentRecordPanel *p = panel();
        p->setInvoiceMode(InvoiceMode::Shipment);
        // The record was loaded at start, before the mode changed. Loading it again applies the
        // shipment limit, here the stock of 3.
        p->loadCurrentRecord();
        QCOMPARE(p->quantityEdit()->maxValue(), 3.0);
        // Every click re-applies the limit of the stock list's current record.
        clickStockRow(1);
        NumberEdit *quantity = p->quantityEdit();
        // With a stock of 0 there is nothing to ship, so the quantity is locked; 2.5 shows that
        // fractions are kept in the limit.
        QCOMPARE(quantity->isReadOnly(), quantityReadOnly);
        QCOMPARE(quantity->maxValue(), kol);
        QCOMPARE(quantity->minValue(), 0.0);
        QCOMPARE(quantity->value(), kol);
        for (QLineEdit *editor : textEditors(p))
            QVERIFY2(editor->isReadOnly(), qPrintable(editor->objectName()));
        QVERIFY(!p->priceEdit()->isReadOnly());
        if (!quantityReadOnly) {
            replaceText(quantity, QStringLiteral("100"));
            QCOMPARE(quantity->value(), kol); // beyond the stock counts as the stock
        }

        // Free entry again.
        p->setInvoiceMode(InvoiceMode::Idle);
        for (QLineEdit *editor : textEditors(p))
            QVERIFY(!editor->isReadOnly());
        QVERIFY(!p->priceEdit()->isReadOnly());
        // Outside a shipment the quantity is read-only again whatever the stock was, and its upper
        // limit no longer depends on the record.
        QVERIFY(quantity->isReadOnly());
        QCOMPARE(quantity->minValue(), 0.0);
        QCOMPARE(quantity->maxValue(), 100000000.0);
    }

    void mouseWheelReloadsOverWhatWasTyped()
    {
        addRecord(QStringLiteral("1"), 2, 10);
        start();
        replaceText(panel()->nameEdit(), QStringLiteral("Набрано"));
        replaceText(panel()->priceEdit(), QStringLiteral("5"));
        // An angle of -120 is one notch downwards. The event goes to the window itself and not to
        // the list, and with a single record the row cannot move, so the panel loads the same
        // record again.
        QWheelEvent wheel(QPointF(10, 10), window->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(window.get(), &wheel);
        // Waits for the text, because the reload need not be finished when sendEvent returns.
        QTRY_COMPARE(panel()->nameEdit()->text(), QStringLiteral("Товар 1"));
        QCOMPARE(panel()->priceEdit()->value(), 10.0);
        QVERIFY(!panel()->anyModified());
        QVERIFY(boxes.shown.isEmpty());
    }

    // The wheel over the stock list moves its current row, and the panel follows that row.
    void wheelOverTheStockListMovesThePanelAlong()
    {
        for (const char *name : {"1", "2", "3"})
            addRecord(QString::fromLatin1(name), 2, 10);
        start();
        QWidget *cells = window->stockList()->grid()->tableView()->viewport();
        // Sends the wheel to the middle of the cells, 120 units for each notch. Positive notches
        // turn the wheel up, towards earlier rows.
        const auto turn = [cells](int notches) {
            const QPointF at(cells->width() / 2.0, cells->height() / 2.0);
            QWheelEvent wheel(at, cells->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(cells, &wheel);
        };
        // From the first record, two notches down lead to the second and third, and one notch up
        // leads back to the second.
        const std::pair<int, const char *> steps[] = {{-1, "Товар 2"}, {-1, "Товар 3"}, {1, "Товар 2"}};
        for (const auto &[notches, shown] : steps) {
            turn(notches);
            // Grid and record set must agree at once after the turn, while the panel is given time
            // to follow.
            QCOMPARE(window->stockList()->grid()->currentRow(), stockList().currentRow());
            QTRY_COMPARE(panel()->nameEdit()->text(), QString::fromUtf8(shown));
        }
        QVERIFY(boxes.shown.isEmpty());
    }

    void emptiedStockListShowsEmptyTextsAndZeros()
    {
        addRecord(QStringLiteral("1"), 2, 10);
        start();
        QVERIFY(!panel()->loadedId().isNull());
        // The only record has a quantity of 2, so the condition Kol > 100 empties the list without
        // deleting anything.
        stockList().setFilter({{QStringLiteral("Kol"), Condition::Op::Greater, 100}});
        stockList().refresh();
        panel()->loadCurrentRecord();
        for (QLineEdit *editor : textEditors(panel()))
            QVERIFY(editor->text().isEmpty());
        QCOMPARE(panel()->quantityEdit()->value(), 0.0);
        QCOMPARE(panel()->priceEdit()->value(), 0.0);
        QVERIFY(panel()->loadedId().isNull());
        // With no record to write to, a typed change is not silently lost in a write to nothing.
        replaceText(panel()->nameEdit(), QStringLiteral("Новое"));
        pressUpdate();
        // A single box, and a plain one: the user is told at once and is not asked to confirm a
        // change that has no record.
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(int(boxes.shown.first().kind), int(ScriptedMessageBoxes::Kind::Plain));
    }

    void buttonsLeaveTheFocusInTheEditor()
    {
        addRecord(QStringLiteral("1"), 2, 10);
        start();
        // A widget gets keyboard focus only in an active window, so the case waits for that before
        // it sets the focus.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        NumberEdit *price = panel()->priceEdit();
        price->setFocus();
        QTRY_VERIFY(price->hasFocus());
        // Set up once the price has the focus, so it counts only exits that the press causes.
        // Nothing has been modified, so the press opens no box that could take the focus itself.
        QSignalSpy exits(price, &NumberEdit::exited);
        pressUpdate();
        QVERIFY(price->hasFocus());
        QCOMPARE(exits.count(), 0);
    }

    void textEditorsRefuseWhatTheTablesCannotHold()
    {
        addRecord(QStringLiteral("1"), 2, 10);
        start();
        for (QLineEdit *editor : textEditors(panel())) {
            const QString before = editor->text();
            // Puts the cursor at the end without selecting, so an accepted character would
            // lengthen the text and show in the comparison.
            editor->end(false);
            typeText(editor, QStringLiteral("λ"));
            QCOMPARE(editor->text(), before);
            QVERIFY(!editor->isModified());
        }
        // One notice for each of the six text editors. They may appear after the key press has
        // been handled, so the count is waited for.
        QTRY_COMPARE(boxes.shown.size(), 6);
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("Знак «λ» нельзя сохранить в таблице: его нет в кодировке Windows-1251."));
    }
};

QTEST_MAIN(CurrentRecordPanelTest)
#include "tst_currentrecordpanel.moc"
