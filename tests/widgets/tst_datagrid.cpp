// The shared data grid, as real widgets on the offscreen platform.
#include "AccessibleTree.h"
#include "PagedModel.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridDelegate.h"
#include "gui/widgets/GridRoles.h"
#include "gui/widgets/GridView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <memory>
#include <set>

namespace {

using Column = DataGrid::ColumnSpec;

// Model column order differs from the grid's on purpose; ID is never shown.
const QStringList modelFields = {"ID", "Name", "Kol", "Категория", "Cena"};

// Fills the rows with values that follow from the row number, so tests can predict them: row 3 has
// Kol 6, the category Краска and the price "30,50". The display header is the field name in small
// letters, which differs from the titles of standardColumns(); a test can therefore tell whose
// header text is shown.
std::unique_ptr<QStandardItemModel> makeModel(int rows)
{
    auto model = std::make_unique<QStandardItemModel>(rows, int(modelFields.size()));
    for (int column = 0; column < modelFields.size(); ++column) {
        model->setHeaderData(column, Qt::Horizontal, modelFields[column], GridRoles::FieldNameRole);
        model->setHeaderData(column, Qt::Horizontal, modelFields[column].toLower(), Qt::DisplayRole);
    }
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), row);
        model->setData(model->index(row, 1), QStringLiteral("Товар %1").arg(row));
        model->setData(model->index(row, 2), row * 2);
        model->setData(model->index(row, 3), row % 2 ? QStringLiteral("Краска") : QStringLiteral("Клей"));
        model->setData(model->index(row, 4), QStringLiteral("%1,50").arg(row * 10));
    }
    return model;
}

// The grid's order is Name, Категория, Kol, Cena, which are the model columns 1, 3, 2 and 4. The
// tests lean on the differences between them: Name has a text filter and a fixed footer text,
// Категория a list filter, Kol is a sum and not sortable, and Cena has neither filter nor footer.
// Several tests change columns[0], columns[1] or columns[3] by position, so the order must stay.
QList<Column> standardColumns()
{
    return {
        {.field = "Name",
         .title = "Наименование",
         .width = 150,
         .filter = DataGrid::FilterCell::Text,
         .footer = DataGrid::Footer::StaticText,
         .footerText = "Итого:"},
        {.field = "Категория", .title = "Категория", .width = 120, .filter = DataGrid::FilterCell::List},
        {.field = "Kol",
         .title = "Кол-во",
         .width = 80,
         .sortable = false,
         .footer = DataGrid::Footer::Sum,
         .footerAlignment = Qt::AlignRight | Qt::AlignVCenter,
         .valueAlignment = Qt::AlignRight},
        {.field = "Cena", .title = "Цена", .width = 90},
    };
}

// Let posted layouts and delayed item layouts run; no waiting on time.
void settle()
{
    // Handling one event may post another, as when a layout resizes a child that then needs a
    // layout of its own, so the queue is emptied several times.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QHeaderView *titles(const DataGrid &grid)
{
    return grid.tableView()->horizontalHeader();
}

QTableView *frozenView(const DataGrid &grid)
{
    // Found by object name. The view exists even when no column is frozen and is merely hidden
    // then, so the tests can use the pointer without a check.
    return grid.findChild<QTableView *>("frozenView");
}

// Model columns a view shows, left to right.
QList<int> shownColumns(const QTableView *view)
{
    // Walks the visual positions and translates each to its logical index, which for a table
    // header is the model column. Hidden sections still have a visual position and have to be
    // skipped.
    const QHeaderView *header = view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

// Case matters here, unlike in the grid's own lookup; an unknown field gives -1.
int modelColumn(const QString &field)
{
    return int(modelFields.indexOf(field));
}

void clickTitle(const DataGrid &grid, const QString &field)
{
    // Clicks the middle of the title in the header viewport's coordinates. The grid has to be
    // shown and the column in sight, since a section that is scrolled away has a position outside
    // the viewport.
    QHeaderView *header = titles(grid);
    const int column = modelColumn(field);
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->viewport()->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Type text into a widget key by key; QTest::keyClicks takes only Latin-1.
void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The point is in the coordinates of the view's viewport, so mouse events made from it must be
// sent to the viewport and not to the view.
QPoint cellCentre(const QTableView *view, int row, int column)
{
    return view->visualRect(view->model()->index(row, column)).center();
}

// A grid of 640 by 400 over a model of its own. The grid does not own the model; because the model
// is declared first, it is destroyed after the grid that shows it.
struct Fixture {
    explicit Fixture(int rows = 40, QList<Column> columns = standardColumns()) : model(makeModel(rows))
    {
        grid.setObjectName("DBGridEh1");
        grid.setModel(model.get());
        grid.setColumns(columns);
        grid.resize(640, 400);
    }

    // Sizes, positions and visibility are reliable only after this has returned true, as the
    // layout is settled once the window is exposed. Settings made before it are applied to a grid
    // that has never been laid out, which is how a form sets one up.
    bool show()
    {
        grid.show();
        const bool exposed = QTest::qWaitForWindowExposed(&grid);
        settle();
        return exposed;
    }

    std::unique_ptr<QStandardItemModel> model;
    DataGrid grid;
};

// A large model that loads nothing up front and records which rows were asked for.
class RecordingModel : public QAbstractTableModel {
public:
    explicit RecordingModel(int rows) : m_rows(rows) {}

    // A table has no children, so a valid parent must give 0 rows and 0 columns.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Every role counts as asking for the row, not just the text: a view that requested fonts
        // or alignments of all rows would show up as well. The set is mutable because data() is
        // const.
        m_asked.insert(index.row());
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("%1-%2").arg(index.row()).arg(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && (role == GridRoles::FieldNameRole || role == Qt::DisplayRole))
            return section == 0 ? QStringLiteral("Name") : QStringLiteral("Kol");
        // Row labels come from the base class, which numbers them from 1.
        // rowHeaderIsSizedAsQtSizesIt() needs them, since their width decides the size of the
        // header.
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    const std::set<int> &askedRows() const { return m_asked; }

private:
    int m_rows;
    mutable std::set<int> m_asked;
};

} // namespace

// Qt Test runs the private slots as tests, and a slot named like a test with _data at the end
// supplies that test's rows. Each test makes its own grid, so what one sets does not reach the
// next; the exception is state of the whole application, such as the palette and the tooltip,
// which the tests concerned put back themselves.
class TestDataGrid : public QObject {
    Q_OBJECT

private slots:
    void columnByName_data();
    void columnByName();
    void columnsFollowTheLayout();
    void modelCanBeReplaced();
    void titleClicksAskForSortOrders();
    void filterCellsApply_data();
    void filterCellsApply();
    void listCellKeepsTypedTextWhenItsModelChanges();
    void footer_data();
    void footer();
    void frozenColumns_data();
    void frozenColumns();
    void autoFit_data();
    void autoFit();
    void rowsStayUniform();
    void backgroundHookColoursCells();
    void tooltipOnlyWhenNarrow_data();
    void tooltipOnlyWhenNarrow();
    void findNext_data();
    void findNext();
    void findDialog();
    void currentRowFollowsClicksAndKeys();
    void wheelMovesTheCurrentRowOrScrolls_data();
    void wheelMovesTheCurrentRowOrScrolls();
    void selectionStaysHighlightedWithoutFocus();
    void contextMenuOverCellsOnly();
    void keyboardAndNames();
    void assistiveTechnologyReadsWhatTheGridShows_data();
    void assistiveTechnologyReadsWhatTheGridShows();
    void largeModelAsksOnlyForVisibleRows();
    void lazyModelIsFetchedWhenNeeded();
    void rowHeaderIsSizedAsQtSizesIt_data();
    void rowHeaderIsSizedAsQtSizesIt();
    void cellsLookAsTheStyleDrawsThem_data();
    void cellsLookAsTheStyleDrawsThem();
    void titlesLookTheSameWhateverIsSelected_data();
    void titlesLookTheSameWhateverIsSelected();
};

void TestDataGrid::columnByName_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("expected"); // -1: none

    // The expected number is the position in the grid, not in the model: Kol is 2 in both, but
    // Name is 0 here and 1 in the model.
    QTest::newRow("as written") << "Kol" << 2;
    QTest::newRow("capitals") << "NAME" << 0;
    QTest::newRow("small letters") << "cena" << 3;
    QTest::newRow("Cyrillic capitals") << "КАТЕГОРИЯ" << 1;
    QTest::newRow("Cyrillic small letters") << "категория" << 1;
    QTest::newRow("first of two") << "ёмкость" << 4;
    QTest::newRow("model field not in the grid") << "ID" << -1;
    QTest::newRow("unknown") << "Артикул" << -1;
}

void TestDataGrid::columnByName()
{
    QFETCH(QString, field);
    QFETCH(int, expected);
    QList<Column> columns = standardColumns();
    // Two columns whose names differ only in case take the positions 4 and 5. The lookup ignores
    // case, so "ёмкость" matches both, and the first one has to win.
    columns << Column{.field = "Ёмкость"} << Column{.field = "ЁМКОСТЬ", .title = "Второй"};
    Fixture f(5, columns);
    QCOMPARE(f.grid.columnByName(field).value_or(-1), expected);
}

void TestDataGrid::columnsFollowTheLayout()
{
    Fixture f;
    QVERIFY(f.show());
    QTableView *view = f.grid.tableView();
    const QList<int> gridOrder = {modelColumn("Name"), modelColumn("Категория"), modelColumn("Kol"), modelColumn("Cena")};
    QCOMPARE(shownColumns(view), gridOrder); // in the grid's order, ID hidden
    QCOMPARE(view->columnWidth(modelColumn("Name")), 150);

    // Written in small letters on purpose: the setters find a column without regard to case, as
    // columnByName() does. Hiding the column must take its footer cell along.
    f.grid.setColumnVisible("kol", false);
    QVERIFY(!f.grid.isColumnVisible("Kol"));
    QCOMPARE(shownColumns(view), (QList<int>{modelColumn("Name"), modelColumn("Категория"), modelColumn("Cena")}));
    QVERIFY(!f.grid.findChild<QLabel *>("footer_Kol")->isVisible());

    f.grid.setColumnVisible("Kol", true);
    QCOMPARE(shownColumns(view), gridOrder);

    // Cells are read-only: neither a double click nor F2 opens an editor.
    const QPoint cell = cellCentre(view, 1, modelColumn("Name"));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::keyClick(view, Qt::Key_F2);
    // An item view makes its editor a child of the viewport, so a line edit found there would mean
    // that editing had started.
    QVERIFY(!view->viewport()->findChild<QLineEdit *>());

    // The filter row takes room under the titles only while it is shown.
    auto *filterCell = f.grid.findChild<QLineEdit *>("filter_Name");
    // The header's height includes the filter row. Hiding the row must take away exactly the
    // height of a filter cell, and showing it again must bring back the first height, so nothing
    // adds up over repeated switching.
    const int withFilters = titles(f.grid)->height();
    const int filterHeight = filterCell->height();
    QVERIFY(filterCell->isVisible());
    f.grid.setFilterRowVisible(false);
    settle();
    QVERIFY(!filterCell->isVisible());
    QCOMPARE(titles(f.grid)->height(), withFilters - filterHeight);
    f.grid.setFilterRowVisible(true);
    settle();
    QVERIFY(filterCell->isVisible());
    QCOMPARE(titles(f.grid)->height(), withFilters);
}

void TestDataGrid::modelCanBeReplaced()
{
    Fixture f;
    QVERIFY(f.show());
    QSignalSpy rows(&f.grid, &DataGrid::currentRowChanged);

    // Another model with the fields in another order and spelled in capitals.
    QStandardItemModel other(3, 3);
    // The columns are matched to the new model by field name without regard to case: Name is found
    // in column 1, Kol in 2 and Cena in 0. Категория has no counterpart and drops out until a
    // model with that field returns.
    const QStringList fields = {"CENA", "NAME", "KOL"};
    for (int column = 0; column < fields.size(); ++column)
        other.setHeaderData(column, Qt::Horizontal, fields[column], GridRoles::FieldNameRole);
    f.grid.setModel(&other);
    f.grid.setModel(&other); // again: nothing changes
    settle();
    QTableView *view = f.grid.tableView();
    QCOMPARE(shownColumns(view), (QList<int>{1, 2, 0})); // Name, Kol, Cena; no Категория here
    // QAbstractItemView::setModel() gives a view a new selection model, so the frozen view has to
    // be joined to the main one again after each change of model; otherwise the two halves of a
    // row would be selected separately.
    QCOMPARE(frozenView(f.grid)->selectionModel(), view->selectionModel());

    f.grid.setCurrentRow(2);
    QCOMPARE(rows.takeLast(), QVariantList{2});
    // Taking the model away leaves the column layout in place, so the four columns are back as
    // soon as the first model is set again.
    f.grid.setModel(nullptr);
    QCOMPARE(f.grid.currentRow(), -1);
    f.grid.setModel(f.model.get());
    QCOMPARE(shownColumns(view).size(), 4);

    // The owner may delete its model while the grid still shows it.
    f.grid.setCurrentRow(1);
    // The views drop a model that is destroyed under them. The grid must then report no model and
    // no current row, and the calls that follow must cope with that: setting columns and a row
    // does nothing harmful, and a search finds nothing.
    f.model.reset();
    settle();
    QVERIFY(!f.grid.model());
    QCOMPARE(f.grid.currentRow(), -1);
    f.grid.setColumns(standardColumns());
    f.grid.setCurrentRow(0);
    QVERIFY(!f.grid.findNext("Товар", Qt::CaseInsensitive));
}

void TestDataGrid::titleClicksAskForSortOrders()
{
    Fixture f;
    QVERIFY(f.show());
    QSignalSpy asked(&f.grid, &DataGrid::sortRequested);

    // A marker shown on start does not count as a click: the first click still asks ascending.
    f.grid.setSortMarker("Name", Qt::DescendingOrder);
    QCOMPARE(f.grid.sortMarker("Name"), Qt::DescendingOrder);

    // Repeated clicks on one title alternate, beginning with ascending although the marker shows
    // descending. The grid moves the marker itself with the click and does not wait for the owner
    // to sort.
    const QList<Qt::SortOrder> expected = {Qt::AscendingOrder, Qt::DescendingOrder, Qt::AscendingOrder};
    for (const Qt::SortOrder order : expected) {
        clickTitle(f.grid, "Name");
        QCOMPARE(asked.takeFirst(), (QVariantList{"Name", QVariant::fromValue(order)}));
        QCOMPARE(f.grid.sortMarker("Name"), order);
    }

    // A click on another title starts again with ascending, whatever the order of the previous
    // column was.
    clickTitle(f.grid, "Категория");
    QCOMPARE(asked.takeFirst(), (QVariantList{"Категория", QVariant::fromValue(Qt::AscendingOrder)}));
    QCOMPARE(f.grid.sortMarker("Категория"), Qt::AscendingOrder);
    QVERIFY(!f.grid.sortMarker("Name")); // one order is in effect at a time

    // Kol is declared with sortable = false: the click must neither emit a request nor move the
    // marker.
    clickTitle(f.grid, "Kol"); // not sortable
    QVERIFY(asked.isEmpty());
    QVERIFY(!f.grid.sortMarker("Kol"));
    // The grid only asks: the rows are still in the model's order.
    for (const int row : {0, 2, 9})
        QCOMPARE(f.model->index(row, modelColumn("Name")).data().toString(), QStringLiteral("Товар %1").arg(row));
}

void TestDataGrid::filterCellsApply_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("action"); // "type": type and press Enter; "pick": choose from the list
    QTest::addColumn<QString>("text");

    QTest::newRow("text cell, Enter") << "Name"
                                      << "type"
                                      << "Товар 1";
    QTest::newRow("list cell, Enter") << "Категория"
                                      << "type"
                                      << "Кра";
    QTest::newRow("list cell, pick") << "Категория"
                                     << "pick"
                                     << "Краска";
}

void TestDataGrid::filterCellsApply()
{
    QFETCH(QString, field);
    QFETCH(QString, action);
    QFETCH(QString, text);

    Fixture f;
    QStringListModel values({"Клей", "Краска", "Лак"});
    f.grid.setFilterListModel("Категория", &values, 0);
    f.grid.setFilterText("Cena", "ignored"); // a column without a filter cell has no text
    QVERIFY(f.show());
    // Gives the table a current row, so that an Enter leaking out of the filter cell would have
    // something to activate; the spy on activated() below would then record it.
    f.grid.setCurrentRow(0);
    QSignalSpy applied(&f.grid, &DataGrid::filterApplied);
    QSignalSpy activated(f.grid.tableView(), &QAbstractItemView::activated);

    QWidget *cell = f.grid.findChild<QWidget *>("filter_" + field);
    QVERIFY(cell && cell->isVisible());
    if (action == "type") {
        // The text is put straight into the combo box's editor. Typed by keys, "Кра" could be
        // completed to "Краска" from the list, and the test would no longer show that a partial
        // text is kept.
        if (auto *combo = qobject_cast<QComboBox *>(cell))
            combo->lineEdit()->setText(text); // typed; the list's completion would change keyClicks
        else
            typeText(cell, text);
        // Changing the text alone applies nothing; the filter takes effect on Enter or when an
        // entry is picked from the list.
        QVERIFY(applied.isEmpty());
        QTest::keyClick(cell, Qt::Key_Return);
    } else {
        auto *combo = qobject_cast<QComboBox *>(cell);
        combo->showPopup();
        combo->view()->setCurrentIndex(values.index(int(values.stringList().indexOf(text))));
        QTest::keyClick(combo->view(), Qt::Key_Return);
    }
    QCOMPARE(applied.size(), 1);
    // The map holds just the cell that was filled: the empty filter cell has no entry, and neither
    // has Cena, whose text was set above although it has no filter cell.
    QCOMPARE(f.grid.filterTexts(), (QMap<QString, QString>{{field, text}}));
    QCOMPARE(f.grid.filterText(field.toUpper()), text);
    QVERIFY(activated.isEmpty());   // the Enter stays in the filter row
    QCOMPARE(values.rowCount(), 3); // typed texts are not added to the owner's list
}

// An editable combo box clears its text when its model is reset. The owner may reload the list of
// values at any moment, so the grid has to preserve what the user has typed so far, through a
// reset and through inserted rows.
void TestDataGrid::listCellKeepsTypedTextWhenItsModelChanges()
{
    Fixture f;
    QStringListModel values;
    f.grid.setFilterListModel("Категория", &values, 0);
    f.grid.setFilterText("Категория", "Кр");
    values.setStringList({"Клей", "Краска"}); // a reset
    QCOMPARE(f.grid.filterText("Категория"), QString("Кр"));
    values.insertRows(0, 1);
    QCOMPARE(f.grid.filterText("Категория"), QString("Кр"));
    f.grid.clearFilterTexts();
    QVERIFY(f.grid.filterTexts().isEmpty());
}

void TestDataGrid::footer_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("no footer") << 0;
    QTest::newRow("one footer row") << 1;
}

void TestDataGrid::footer()
{
    // With 0 rows the footer is hidden, but the texts are kept and can still be read, so the
    // checks on footerText() apply to both rows of the data and come before the early return.
    QFETCH(int, rows);
    QList<Column> columns = standardColumns();
    // Cena is 90 pixels wide, too narrow for this text on one line, so wrapping has to make the
    // whole footer higher.
    columns[3].footer = DataGrid::Footer::StaticText;
    columns[3].footerText = "Длинный текст в итоговой строке";
    columns[3].footerWordWrap = true;
    Fixture f(40, columns);
    f.grid.setFooterRowCount(rows);
    f.grid.setFooterValue("kol", "1 234,00");
    // A value can be set for sum columns only; Name has a fixed text, which must still read
    // "Итого:" afterwards.
    f.grid.setFooterValue("Name", "not a sum column");
    QVERIFY(f.show());

    QWidget *footer = f.grid.findChild<QWidget *>("footer");
    QCOMPARE(f.grid.footerRowCount(), rows);
    QCOMPARE(footer->isVisible(), rows == 1);
    QCOMPARE(f.grid.footerText("Kol"), QString("1 234,00"));
    QCOMPARE(f.grid.footerText("Name"), QString("Итого:"));
    QCOMPARE(f.grid.footerText("Категория"), QString());

    if (rows == 0)
        return;
    // Each footer cell sits under its column.
    QTableView *view = f.grid.tableView();
    for (const QString &field : QStringList{"Name", "Категория", "Kol", "Cena"}) {
        auto *cell = f.grid.findChild<QLabel *>("footer_" + field);
        QVERIFY(cell->isVisible());
        const int column = modelColumn(field);
        // The footer cell and the column live in different widgets, so their left edges are
        // compared in global coordinates.
        QCOMPARE(cell->mapToGlobal(QPoint()).x(),
                 view->viewport()->mapToGlobal(QPoint(view->columnViewportPosition(column), 0)).x());
        QCOMPARE(cell->width(), view->columnWidth(column));
        QCOMPARE(cell->accessibleName(), "Итог: " + f.grid.columnSpec(*f.grid.columnByName(field)).title);
    }
    auto *kol = f.grid.findChild<QLabel *>("footer_Kol");
    QCOMPARE(kol->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    QVERIFY(f.grid.findChild<QLabel *>("footer_Cena")->wordWrap());
    QVERIFY(footer->height() >= 2 * footer->fontMetrics().lineSpacing()); // room for the wrapped text
}

void TestDataGrid::frozenColumns_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("hideFirst");
    QTest::addColumn<QStringList>("frozenFields");

    QTest::newRow("none") << 0 << false << QStringList{};
    QTest::newRow("one") << 1 << false << QStringList{"Name"};
    QTest::newRow("two") << 2 << false << QStringList{"Name", "Категория"};
    // The count refers to visible columns: with Name hidden, a count of 1 freezes Категория and
    // not the hidden column.
    QTest::newRow("counts visible columns") << 1 << true << QStringList{"Категория"};
}

void TestDataGrid::frozenColumns()
{
    QFETCH(int, count);
    QFETCH(bool, hideFirst);
    QFETCH(QStringList, frozenFields);

    QList<Column> columns = standardColumns();
    // With Cena at 200 the columns need 150 + 120 + 80 + 200 = 550 pixels, more than the grid's
    // 400. Without Name they still need 400, and the viewport is narrower than the grid around it.
    columns[3].width = 200;
    Fixture f(40, columns);
    f.grid.resize(400, 300); // narrower than the columns, so the grid scrolls sideways
    f.grid.setFooterRowCount(1);
    if (hideFirst)
        f.grid.setColumnVisible("Name", false);
    f.grid.setFrozenColumnCount(count);
    QVERIFY(f.show());

    QTableView *view = f.grid.tableView();
    QTableView *frozen = frozenView(f.grid);
    QList<int> frozenColumns;
    for (const QString &field : frozenFields)
        frozenColumns << modelColumn(field);
    QCOMPARE(frozen->isVisible(), count > 0);
    if (count > 0) {
        QCOMPARE(shownColumns(frozen), frozenColumns);
        QCOMPARE(frozen->model(), view->model());
        QCOMPARE(frozen->selectionModel(), view->selectionModel());
        int width = 0;
        for (const int column : frozenColumns)
            width += view->columnWidth(column);
        // The frozen view lies over the left edge of the main one and must be exactly as wide as
        // its columns; a wrong width would cover part of a scrolling column or let a covered one
        // show through.
        QCOMPARE(frozen->width(), width);
        QCOMPARE(frozen->geometry().left(), view->viewport()->geometry().left());
    }

    // Scroll sideways as far as possible, and down: the frozen columns stay, the rest move.
    QScrollBar *sideways = f.grid.findChild<QScrollBar *>("horizontalScrollBar");
    QVERIFY(sideways->isVisible());
    // The bar found by name must drive the main view: after it is moved to its end, the view's own
    // bar has to have the same value. The frozen view must stay at 0 sideways but share the
    // vertical position, or the two halves of a row would drift apart.
    sideways->setValue(sideways->maximum());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    settle();
    QCOMPARE(view->horizontalScrollBar()->value(), sideways->maximum());
    if (count > 0) {
        QCOMPARE(frozen->horizontalScrollBar()->value(), 0);
        QCOMPARE(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
    }

    // Filter and footer cells follow their columns in whichever view shows them.
    for (const QString &field : QStringList{"Name", "Категория", "Kol", "Cena"}) {
        const int column = modelColumn(field);
        // A frozen column also exists in the main view underneath, where it may be scrolled away.
        // The position that counts is the one in the view where the user sees it.
        const QTableView *shownIn = frozenColumns.contains(column) ? frozen : view;
        const int left = shownIn->viewport()->mapToGlobal(QPoint(shownIn->columnViewportPosition(column), 0)).x();
        auto *footerCell = f.grid.findChild<QLabel *>("footer_" + field);
        QCOMPARE(footerCell->isVisible(), !(hideFirst && field == "Name"));
        if (!footerCell->isVisible())
            continue;
        QCOMPARE(footerCell->mapToGlobal(QPoint()).x(), left);
        QCOMPARE(footerCell->width(), shownIn->columnWidth(column));
        if (auto *filterCell = f.grid.findChild<QWidget *>("filter_" + field)) {
            QVERIFY(filterCell->isVisible());
            QCOMPARE(filterCell->mapToGlobal(QPoint()).x(), left);
            QCOMPARE(filterCell->width(), shownIn->columnWidth(column));
        }
    }
}

void TestDataGrid::autoFit_data()
{
    QTest::addColumn<bool>("autoFit");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestDataGrid::autoFit()
{
    QFETCH(bool, autoFit);
    QList<Column> columns = standardColumns();
    // Without fitting, a width below the minimum is raised to it, so Cena comes out at 60 and not
    // at 20.
    columns[3].width = 20; // under its minimum of 60
    Fixture f(40, columns);
    f.grid.setAutoFitWidths(autoFit);
    QVERIFY(f.show());
    QTableView *view = f.grid.tableView();

    const auto shownWidth = [view] {
        int width = 0;
        for (const int column : shownColumns(view))
            width += view->columnWidth(column);
        return width;
    };
    if (!autoFit) {
        QCOMPARE(view->columnWidth(modelColumn("Name")), 150);
        QCOMPARE(view->columnWidth(modelColumn("Cena")), 60);
        QCOMPARE(titles(f.grid)->sectionResizeMode(modelColumn("Name")), QHeaderView::Interactive);
        return;
    }
    // Fitted columns fill the viewport to the pixel: a sum that is one too large would bring up
    // the horizontal scroll bar, and a smaller one would leave a gap at the right.
    QCOMPARE(shownWidth(), view->viewport()->width());
    // In proportion to the set widths: Name was asked 150 against Категория's 120.
    QCOMPARE(view->columnWidth(modelColumn("Name")) * 120 / 150, view->columnWidth(modelColumn("Категория")));

    // The fit is not done once and for all. It has to be repeated when the grid changes its size
    // and, further down, when a hidden column leaves its room to the others.
    f.grid.resize(900, 400);
    settle();
    QCOMPARE(shownWidth(), view->viewport()->width());

    f.grid.setColumnVisible("Категория", false);
    settle();
    QCOMPARE(shownWidth(), view->viewport()->width());
    QVERIFY(!f.grid.findChild<QScrollBar *>("horizontalScrollBar")->isVisible());
}

void TestDataGrid::rowsStayUniform()
{
    Fixture f;
    f.grid.setFrozenColumnCount(1);
    QVERIFY(f.show());
    QTableView *view = f.grid.tableView();
    QHeaderView *rows = view->verticalHeader();
    QCOMPARE(rows->sectionResizeMode(0), QHeaderView::Interactive);

    // The user drags the border of row 3 to 40 pixels and lets go.
    const int height = rows->sectionSize(3) + 17;
    // Resizing the section gives the same signal as dragging its border. While the button is down
    // only this row changes; releasing it over the row header spreads the height to the others.
    // Rows 0, 3 and 39 stand for the first, the dragged and the last one.
    rows->resizeSection(3, height);
    QCOMPARE(frozenView(f.grid)->rowHeight(3), height); // the frozen rows follow while dragging
    QTest::mouseRelease(rows->viewport(), Qt::LeftButton);
    for (const int row : {0, 3, 39}) {
        QCOMPARE(view->rowHeight(row), height);
        QCOMPARE(frozenView(f.grid)->rowHeight(row), height);
    }
}

void TestDataGrid::backgroundHookColoursCells()
{
    Fixture f;
    const QColor even(250, 240, 200);
    const QColor odd(200, 230, 250);
    const QColor cells(255, 255, 225);
    f.grid.setCellsColor(cells);
    QStringList askedFields;
    // The grid calls the hook while painting, with the row and the field name. An empty result
    // means that the hook has no colour for the cell, and the colour set by setCellsColor() is
    // used, as row 1 of Kol shows.
    f.grid.setCellBackgroundHook([&](int row, const QString &field) -> std::optional<QColor> {
        askedFields << field;
        if (field == "Kol")
            return std::nullopt;
        return row % 2 ? odd : even;
    });
    QVERIFY(f.show());

    QTableView *view = f.grid.tableView();
    const QImage image = view->viewport()->grab().toImage();
    const auto pixelAt = [&](int row, const QString &field) {
        const QRect rect = view->visualRect(view->model()->index(row, modelColumn(field)));
        // Just inside the right edge, clear of the text and the grid line.
        return image.pixelColor(rect.right() - 3, rect.center().y());
    };
    QCOMPARE(pixelAt(0, "Name"), even);
    QCOMPARE(pixelAt(1, "Name"), odd);
    QCOMPARE(pixelAt(2, "Cena"), even);
    QCOMPARE(pixelAt(1, "Kol"), cells); // no colour from the hook: the cells' colour
    // ID is in the model but has no column in the grid, so nothing is painted for it and the hook
    // is not asked.
    QVERIFY(!askedFields.contains("ID"));
}

void TestDataGrid::tooltipOnlyWhenNarrow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("shown");

    QTest::newRow("marked, text fits") << "Name" << 400 << false;
    QTest::newRow("marked, text cut") << "Name" << 70 << true;
    QTest::newRow("not marked, text cut") << "Категория" << 60 << false;
}

void TestDataGrid::tooltipOnlyWhenNarrow()
{
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(bool, shown);

    QList<Column> columns = standardColumns();
    columns[0].tooltipWhenNarrow = true;
    // The minimum widths are lowered so that the widths from the data rows are used as they are
    // and not raised to a minimum.
    columns[0].minimumWidth = 20;
    columns[1].minimumWidth = 20;
    auto model = makeModel(3);
    // The text ends in the field's name, so it differs between the Name rows and the Категория
    // row. A tooltip left over from an earlier row then does not count as shown.
    const QString text = QStringLiteral("Очень длинное наименование товара номер ") + field;
    model->setData(model->index(1, modelColumn(field)), text);
    Fixture f(0, columns);
    f.grid.setModel(model.get());
    f.grid.resize(800, 300);
    f.grid.setColumnWidth(field, width);
    QVERIFY(f.show());

    QTableView *view = f.grid.tableView();
    const QPoint at = cellCentre(view, 1, modelColumn(field));
    // The help event is sent directly, which spares the test from resting the mouse over the cell
    // and waiting for the tooltip's delay.
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QCOMPARE(QToolTip::isVisible() && QToolTip::text() == text, shown);
    QToolTip::hideText();
}

void TestDataGrid::findNext_data()
{
    QTest::addColumn<int>("fromRow");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("expected"); // -1: not found, the current row stays

    // The search begins with the row after the current one. From -1 that is row 0, and "Товар 5"
    // is found in row 5. Row 1 itself contains "Краска", so a search started there must pass over
    // it and stop at row 3. "70,50" is the price in row 7, outside the first column.
    QTest::newRow("from no current row") << -1 << "Товар 5" << false << 5;
    QTest::newRow("after the current row") << 1 << "краска" << false << 3;
    QTest::newRow("matching case misses") << 0 << "КРАСКА" << true << -1;
    QTest::newRow("in a later column") << 0 << "70,50" << false << 7;
    QTest::newRow("not found") << 0 << "Гвозди" << false << -1;
}

void TestDataGrid::findNext()
{
    QFETCH(int, fromRow);
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, expected);

    Fixture f;
    QVERIFY(f.show());
    f.grid.setCurrentRow(fromRow);
    const bool found = f.grid.findNext(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(found, expected >= 0);
    // A search without a result must leave the current row where it was, so the user does not lose
    // the place.
    QCOMPARE(f.grid.currentRow(), found ? expected : fromRow);
    if (found)
        QVERIFY(f.grid.tableView()->selectionModel()->isRowSelected(expected, {}));
}

void TestDataGrid::findDialog()
{
    Fixture f;
    QVERIFY(f.show());
    f.grid.showFindDialog();
    auto *dialog = f.grid.findChild<QDialog *>("findDialog");
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QString("Найти"));
    QVERIFY(dialog->findChild<QCheckBox *>("findMatchCase")->text().remove('&') == "С учётом регистра");
    auto *text = dialog->findChild<QLineEdit *>("findText");
    auto *findNext = dialog->findChild<QPushButton *>("findNext");
    auto *message = dialog->findChild<QLabel *>("findMessage");

    // The category is Краска in the odd rows. The first click stops at row 1, and the second
    // continues after it, passes Клей in row 2 and stops at row 3.
    text->setText("Краска");
    findNext->click();
    QCOMPARE(f.grid.currentRow(), 1);
    findNext->click();
    QCOMPARE(f.grid.currentRow(), 3);
    QVERIFY(message->text().isEmpty());

    text->setText("Гвозди");
    findNext->click();
    QCOMPARE(message->text(), QString("Текст не найден"));
    QCOMPARE(f.grid.currentRow(), 3);
    // The message belongs to the text that was searched for; as soon as the text is edited it no
    // longer applies and must go.
    text->setText("Гвоздь");
    QVERIFY(message->text().isEmpty());
}

void TestDataGrid::currentRowFollowsClicksAndKeys()
{
    Fixture f(200);
    f.grid.setFrozenColumnCount(1);
    QVERIFY(f.show());
    QSignalSpy rows(&f.grid, &DataGrid::currentRowChanged);
    QSignalSpy clicks(&f.grid, &DataGrid::cellClicked);
    QTableView *view = f.grid.tableView();

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(view, 3, modelColumn("Cena")));
    // takeFirst() removes the signal it checks, so each comparison sees the next one, and an
    // unexpected extra signal would shift all that follow.
    QCOMPARE(rows.takeFirst(), QVariantList{3});
    QCOMPARE(clicks.takeFirst(), (QVariantList{3, "Cena"}));

    QTableView *frozen = frozenView(f.grid); // a click on a frozen column
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, cellCentre(frozen, 5, modelColumn("Name")));
    QCOMPARE(rows.takeFirst(), QVariantList{5});
    QCOMPARE(clicks.takeFirst(), (QVariantList{5, "Name"}));

    // The key goes to the main view although the last click was on the frozen one. It continues
    // from row 5 because both views share one selection model.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(rows.takeFirst(), QVariantList{6});
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(rows.takeFirst(), QVariantList{5});
    QCOMPARE(f.grid.currentRow(), 5);
    QVERIFY(view->selectionModel()->isRowSelected(5, {}));

    // Setting the row from code must also scroll it into sight, and the frozen view must scroll
    // along with it.
    f.grid.setCurrentRow(150);
    QCOMPARE(rows.takeFirst(), QVariantList{150});
    QVERIFY(view->viewport()->rect().contains(cellCentre(view, 150, modelColumn("Cena"))));
    QCOMPARE(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
}

void TestDataGrid::wheelMovesTheCurrentRowOrScrolls_data()
{
    QTest::addColumn<bool>("movesRow");
    QTest::newRow("scrolls") << false;
    QTest::newRow("moves the current row") << true;
}

void TestDataGrid::wheelMovesTheCurrentRowOrScrolls()
{
    QFETCH(bool, movesRow);
    Fixture f(200);
    f.grid.setFrozenColumnCount(1);
    f.grid.setWheelMovesCurrentRow(movesRow);
    QVERIFY(f.show());
    f.grid.setCurrentRow(0);
    QTableView *view = f.grid.tableView();
    // 120 units of angle are one notch of an ordinary wheel; a negative value turns towards the
    // user, which goes down the rows.
    const auto turn = [](QWidget *viewport, int notches) {
        const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    };
    turn(view->viewport(), -1);
    turn(view->viewport(), -1);
    turn(frozenView(f.grid)->viewport(), -1); // over the frozen columns alike
    turn(view->viewport(), 1);
    settle();
    if (!movesRow) {
        QCOMPARE(f.grid.currentRow(), 0);
        QVERIFY(view->verticalScrollBar()->value() > 0);
        return;
    }
    // Three notches down and one up give 0 + 3 - 1 = row 2; the notch over the frozen columns
    // counts like the others. Had it been ignored, the result would be row 1.
    QCOMPARE(f.grid.currentRow(), 2);
    QCOMPARE(view->verticalScrollBar()->value(), 0); // the row was in sight already
    // Sideways the wheel scrolls as usual.
    f.grid.resize(250, 400);
    settle();
    const QPointF at(10, 10);
    QWheelEvent sideways(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(-120, 0), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &sideways);
    QCOMPARE(f.grid.currentRow(), 2);
    QVERIFY(view->horizontalScrollBar()->value() > 0);
}

void TestDataGrid::selectionStaysHighlightedWithoutFocus()
{
    Fixture f;
    QVERIFY(f.show());
    f.grid.setCurrentRow(2);

    // A platform whose inactive selection is grey, as on Windows; Fusion's own palette has none.
    const QPalette saved = QApplication::palette();
    QPalette platform = saved;
    const QColor active(0, 90, 200);
    platform.setColor(QPalette::Active, QPalette::Highlight, active);
    platform.setColor(QPalette::Inactive, QPalette::Highlight, QColor(200, 200, 200));
    QApplication::setPalette(platform);

    // The colour for an inactive window is used only when the grid's window is not the active one,
    // so a second window has to be active before the picture is taken.
    QWidget elsewhere; // another window takes the focus
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
    QTableView *view = f.grid.tableView();
    QVERIFY(!view->hasFocus());
    QVERIFY(!f.grid.isActiveWindow());

    const QImage cells = view->viewport()->grab().toImage();
    const QRect rect = view->visualRect(view->model()->index(2, modelColumn("Cena")));
    // A point near the right edge of the cell, clear of the left-aligned text, so that the pixel
    // shows the background.
    const QColor shown = cells.pixelColor(rect.right() - 3, rect.center().y());
    // The palette belongs to the whole application. It is restored before the comparison, because
    // a failing QCOMPARE returns at once and later tests would run with the changed colours.
    QApplication::setPalette(saved);
    QCOMPARE(shown, active);
}

void TestDataGrid::contextMenuOverCellsOnly()
{
    Fixture f;
    QMenu menu;
    menu.addAction("Изменить");
    f.grid.setContextMenu(&menu);
    QVERIFY(f.show());
    QTableView *view = f.grid.tableView();

    QHeaderView *header = titles(f.grid);
    const QPoint overTitle(10, header->viewport()->height() / 2);
    // The same kind of event goes first to the title and then to a cell; the menu may open just
    // for the second. Sending the events directly avoids depending on how a platform turns a right
    // click into a menu request.
    QContextMenuEvent onTitle(QContextMenuEvent::Mouse, overTitle, header->viewport()->mapToGlobal(overTitle));
    QApplication::sendEvent(header->viewport(), &onTitle);
    QVERIFY(!menu.isVisible());

    const QPoint overCell = cellCentre(view, 1, modelColumn("Name"));
    QContextMenuEvent onCell(QContextMenuEvent::Mouse, overCell, view->viewport()->mapToGlobal(overCell));
    QApplication::sendEvent(view->viewport(), &onCell);
    QVERIFY(menu.isVisible());
    menu.hide();

    // A request from the keyboard goes to the view itself and carries no useful position, so the
    // menu must open without a cell being under the pointer.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(), view->mapToGlobal(QPoint()));
    QApplication::sendEvent(view, &fromKeyboard);
    QVERIFY(menu.isVisible());
    menu.hide();
}

void TestDataGrid::keyboardAndNames()
{
    Fixture f;
    f.grid.setAccessibleName("Остатки товаров");
    f.grid.setFooterRowCount(1);
    QVERIFY(f.show());
    // A widget has the keyboard focus only while its window is the active one, so the focus checks
    // below would fail without this wait.
    f.grid.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.grid));

    QTableView *view = f.grid.tableView();
    QCOMPARE(view->accessibleName(), QString("Остатки товаров"));
    auto *nameFilter = f.grid.findChild<QLineEdit *>("filter_Name");
    auto *listFilter = f.grid.findChild<QComboBox *>("filter_Категория");
    QCOMPARE(nameFilter->accessibleName(), QString("Фильтр: Наименование"));
    QCOMPARE(listFilter->accessibleName(), QString("Фильтр: Категория"));
    QVERIFY(!f.grid.findChild<QWidget *>("footer")->accessibleName().isEmpty());

    // Tab walks the filter cells left to right, then the table.
    nameFilter->setFocus();
    QVERIFY(nameFilter->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(listFilter->hasFocus());
    // Kol and Cena have no filter cells, so after Категория the next stop is the table.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(view->hasFocus());

    // A filter cell scrolled out of sight comes into view when Tab reaches it.
    f.grid.resize(250, 300);
    settle();
    // At the far end Категория starts left of the viewport, hence the negative position. The focus
    // is set to the Name filter afterwards, so the Tab key has to bring the next cell back into
    // sight; the visible region then proves that the cell is not cut off.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
    QVERIFY(view->columnViewportPosition(modelColumn("Категория")) < 0);
    nameFilter->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(listFilter->hasFocus());
    QVERIFY(view->columnViewportPosition(modelColumn("Категория")) >= 0);
    QVERIFY(listFilter->visibleRegion().boundingRect().width() == listFilter->width());

    // Ctrl+F from the table opens the find dialog.
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto *dialog = f.grid.findChild<QDialog *>("findDialog");
    QVERIFY(dialog && dialog->isVisible());
    dialog->close();
}

void TestDataGrid::assistiveTechnologyReadsWhatTheGridShows_data()
{
    // Each list is a sequence of calls to setFrozenColumnCount(). {1, 0} freezes a column and
    // releases it again, which must leave no trace of the frozen view for a screen reader.
    QTest::addColumn<QList<int>>("frozenCounts");
    QTest::newRow("nothing frozen") << QList<int>{};
    QTest::newRow("two frozen") << QList<int>{2};
    QTest::newRow("one frozen and thawed") << QList<int>{1, 0};
}

void TestDataGrid::assistiveTechnologyReadsWhatTheGridShows()
{
    QFETCH(QList<int>, frozenCounts);
    Fixture f;
    f.grid.setFooterRowCount(1);
    f.grid.setFooterValue("Kol", "1 234,00");
    for (const int count : frozenCounts)
        f.grid.setFrozenColumnCount(count);
    QVERIFY(f.show());

    // The views' headers give the titles; the field names are still there for the columns.
    const QAbstractItemModel *shown = f.grid.tableView()->model();
    for (int column = 0; column < f.grid.columnCount(); ++column) {
        const Column &described = f.grid.columnSpec(column);
        const int section = modelColumn(described.field);
        // The views' model answers with the title from the column description, "Кол-во", and not
        // with the "kol" that the test's model gives for the same role.
        QCOMPARE(shown->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), described.title);
        QCOMPARE(shown->headerData(section, Qt::Horizontal, GridRoles::FieldNameRole).toString(), described.field);
    }

    QStringList headers;
    QStringList filters;
    QMap<QString, QString> totals;
    // Walks the tree a screen reader would walk. The filter cells must also lead back to the grid
    // through their parents, since a reader that starts from the focused cell goes upwards to tell
    // where it is.
    for (const AccessibleNode &node : accessibleTreeUnder(&f.grid)) {
        if (node.role == QAccessible::ColumnHeader)
            headers << node.name;
        if (node.name.startsWith("Фильтр: ")) {
            filters << node.name;
            QVERIFY2(accessibleParentsReach(node.object, &f.grid), qPrintable(node.name));
        }
        if (node.name.startsWith("Итог: "))
            totals.insert(node.name, node.description);
    }
    for (const QString &title : QStringList{"Наименование", "Категория", "Кол-во", "Цена"})
        QVERIFY2(headers.contains(title), qPrintable(headers.join(',')));
    // The comparison covers the whole list, so it also fails if a cell is reported twice, for
    // instance once for each view, or if the order differs from the one on the screen.
    QCOMPARE(filters, (QStringList{"Фильтр: Наименование", "Фильтр: Категория"}));
    QCOMPARE(totals.value("Итог: Кол-во"), QString("1 234,00"));
    QCOMPARE(totals.value("Итог: Наименование"), QString("Итого:"));
}

void TestDataGrid::largeModelAsksOnlyForVisibleRows()
{
    // Everything that might be tempted to read all rows is switched on here: a frozen column,
    // fitted widths and a sum in the footer. Only the rows in sight at the top and, after the jump
    // to the last row, at the bottom may be asked for.
    RecordingModel model(100000);
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumns({{.field = "Name", .width = 200, .filter = DataGrid::FilterCell::Text},
                     {.field = "Kol", .footer = DataGrid::Footer::Sum}});
    grid.setFrozenColumnCount(1);
    grid.setAutoFitWidths(true);
    grid.setFooterRowCount(1);
    grid.resize(500, 400);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    settle();
    grid.setCurrentRow(99999);
    settle();

    QCOMPARE(grid.currentRow(), 99999);
    const std::set<int> &asked = model.askedRows();
    // The limit of 200 leaves ample room for the rows that fit into 400 pixels at two positions,
    // and is far below the 100000 that a full pass would record.
    QVERIFY2(asked.size() < 200, qPrintable(QString::number(asked.size())));
    QVERIFY(asked.count(99999));
}

void TestDataGrid::lazyModelIsFetchedWhenNeeded()
{
    PagedModel model(1000, 50);
    DataGrid grid;
    grid.setModel(&model);
    grid.setColumns({{.field = "Name"}});
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    settle();

    // The model reports just the rows it has fetched so far, so the grid has to make it fetch more
    // until row 120 exists before it can become current.
    grid.setCurrentRow(120);
    QCOMPARE(grid.currentRow(), 120);
    QVERIFY(model.rowCount() > 120);

    QVERIFY(grid.findNext("Строка 777", Qt::CaseSensitive));
    QCOMPARE(grid.currentRow(), 777);
    // A text that is nowhere can be given up only after the last row has been searched, so by then
    // the model must have fetched all 1000 rows.
    QVERIFY(!grid.findNext("Строка 5000", Qt::CaseSensitive));
    QCOMPARE(model.rowCount(), 1000);
}

void TestDataGrid::rowHeaderIsSizedAsQtSizesIt_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("pointSize");
    for (const int rows : {0, 7, 150, 1000, 100000}) {
        // A point size of 0 leaves the view's font as it is.
        QTest::addRow("%d rows", rows) << rows << 0;
        QTest::addRow("%d rows, large font", rows) << rows << 20;
    }
}

void TestDataGrid::rowHeaderIsSizedAsQtSizesIt()
{
    QFETCH(int, rows);
    QFETCH(int, pointSize);
    // The grid's row header keeps the labels' sizes across resets; it must come out as Qt's own.
    RecordingModel model(rows);
    // One row fewer, so that the longest label can change its length with the reset: 999 rows
    // become 1000, and the label grows from three digits to four. A size kept from before would
    // then be too small. For an empty model the change goes the other way, from 3 rows to 0.
    RecordingModel before(rows > 0 ? rows - 1 : 3);
    GridView grid;
    QTableView qt;
    // Both views go through the same steps. The size hint is asked for under the first model, so
    // whatever the header keeps is filled before the font and the model change and would show up
    // if it were not renewed.
    for (QTableView *view : {static_cast<QTableView *>(&grid), &qt}) {
        view->setModel(&before);
        (void)view->verticalHeader()->sizeHint();
        if (pointSize > 0) {
            QFont font = view->font();
            font.setPointSize(pointSize);
            view->setFont(font);
        }
        view->setModel(&model);
    }
    const QHeaderView *gridRows = grid.verticalHeader();
    const QHeaderView *qtRows = qt.verticalHeader();
    QCOMPARE(gridRows->sizeHint(), qtRows->sizeHint());
    QCOMPARE(gridRows->sectionsClickable(), qtRows->sectionsClickable());
    QCOMPARE(gridRows->highlightSections(), qtRows->highlightSections());
}

namespace {

// The grid's delegate, with the option it makes for a cell open to the test.
class CellDelegate : public GridDelegate {
public:
    using GridDelegate::GridDelegate;
    // initStyleOption() is protected; the test needs the very option the delegate works with in
    // order to hand it to the style.
    void initCell(QStyleOptionViewItem *option, const QModelIndex &index) const { initStyleOption(option, index); }
};

} // namespace

void TestDataGrid::cellsLookAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("coloured");

    // The states are combined by hand, without a real focus or selection: leaving out State_Active
    // gives the look of an inactive window, and leaving out State_Enabled that of a disabled cell.
    const int normal = int(QStyle::State_Enabled | QStyle::State_Active);
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const QSize cell(120, 20);
    QTest::newRow("latin") << "Hello, world" << left << cell << normal << false << false;
    QTest::newRow("cyrillic") << "Сапоги №5" << left << cell << normal << false << false;
    QTest::newRow("number on the right") << "1 234,50" << int(Qt::AlignRight | Qt::AlignVCenter) << cell << normal << false
                                         << false;
    QTest::newRow("centred") << "Итого" << int(Qt::AlignCenter) << cell << normal << false << false;
    QTest::newRow("top") << "Клей" << int(Qt::AlignLeft | Qt::AlignTop) << QSize(80, 31) << normal << false << false;
    QTest::newRow("bottom") << "Клей" << int(Qt::AlignLeft | Qt::AlignBottom) << QSize(80, 31) << normal << false << false;
    QTest::newRow("selected") << "Краска" << left << cell << int(normal | QStyle::State_Selected) << false << false;
    QTest::newRow("selected, inactive") << "Краска" << left << cell << int(QStyle::State_Enabled | QStyle::State_Selected)
                                        << false << false;
    QTest::newRow("focus") << "Краска" << left << cell << int(normal | QStyle::State_HasFocus) << false << false;
    QTest::newRow("focus, selected") << "Краска" << left << cell << int(normal | QStyle::State_HasFocus | QStyle::State_Selected)
                                     << false << false;
    QTest::newRow("disabled") << "Краска" << left << cell << int(QStyle::State_Active) << false << false;
    QTest::newRow("cell colour") << "Краска" << left << cell << normal << false << true;
    QTest::newRow("right to left") << "Краска" << left << cell << normal << true << false;
    QTest::newRow("just fits") << "WWWWWWWW" << left << QSize(106, 20) << normal << false << false;
    QTest::newRow("cut short") << "Очень длинное наименование товара" << left << cell << normal << false << false;
    QTest::newRow("two lines") << "Первая\nвторая" << left << QSize(120, 40) << normal << false << false;
    QTest::newRow("low row") << "Краска" << left << QSize(120, 6) << normal << false << false;
    // An empty cell is tested as selected because its background then leaves something on the
    // picture; the test below refuses a cell that paints nothing.
    QTest::newRow("empty") << "" << left << cell << int(normal | QStyle::State_Selected) << false << false;
}

// Paints one cell twice, by the delegate's own paint() and by the style's drawing of an item, and
// requires the two pictures to be equal in every pixel. The delegate may thus take shorter ways to
// draw, but none that a user could see.
void TestDataGrid::cellsLookAsTheStyleDrawsThem()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(QSize, size);
    QFETCH(int, state);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, coloured);

    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), text);
    model.setData(model.index(0, 0), alignment, Qt::TextAlignmentRole);
    QTableView view;
    view.setModel(&model);
    CellDelegate delegate;
    // One description for the model's single column; its alignment is left unset, so the one from
    // the model's TextAlignmentRole is what the rows of the data vary.
    delegate.setColumnLooks({{.field = "Name", .alignment = {}}});
    if (coloured)
        delegate.setBackgroundHook([](int, const QString &) { return std::optional<QColor>(QColor(255, 240, 200)); });

    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State(state);
    option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    option.showDecorationSelected = true;
    option.textElideMode = Qt::ElideRight;
    const QModelIndex index = model.index(0, 0);

    QImage painted(size, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::white);
    {
        // The painter is confined to this block: it has to end before the image is compared.
        QPainter painter(&painted);
        delegate.paint(&painter, option, index);
    }
    QImage byStyle(size, QImage::Format_ARGB32_Premultiplied);
    byStyle.fill(Qt::white);
    {
        QPainter painter(&byStyle);
        // Works on a copy, because initCell() fills in the text, the colours and the alignment of
        // the option it is given.
        QStyleOptionViewItem styled = option;
        delegate.initCell(&styled, index);
        view.style()->drawControl(QStyle::CE_ItemViewItem, &styled, &painter, &view);
    }
    QImage blank(size, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::white);
    // Two pictures on which nothing was drawn would be equal as well, so an untouched one is ruled
    // out first.
    QVERIFY(painted != blank);
    QVERIFY(painted == byStyle);
}

void TestDataGrid::titlesLookTheSameWhateverIsSelected_data()
{
    QTest::addColumn<int>("rows");
    // With a single row, selecting it selects every column completely, the case in which a header
    // would normally show its sections as selected.
    QTest::newRow("one row, its selection covers whole columns") << 1;
    QTest::newRow("many rows") << 40;
}

void TestDataGrid::titlesLookTheSameWhateverIsSelected()
{
    QFETCH(int, rows);
    // The title row is not repainted when the selected row changes: nothing in it may show it.
    Fixture f(rows);
    f.grid.setFrozenColumnCount(1);
    QVERIFY(f.show());
    const QList<QHeaderView *> headers = {titles(f.grid), frozenView(f.grid)->horizontalHeader()};
    // The pictures to compare with need a state without any selected row, so the selection is
    // cleared before they are taken.
    f.grid.setCurrentRow(-1);
    settle();
    QList<QImage> unselected;
    for (QHeaderView *header : headers)
        unselected << header->grab().toImage();
    f.grid.setCurrentRow(rows - 1);
    settle();
    QCOMPARE(f.grid.currentRow(), rows - 1);
    // Both title rows are compared, the main one and that of the frozen view, as each is drawn by
    // a header of its own.
    for (int i = 0; i < headers.size(); ++i)
        QVERIFY(headers[i]->grab().toImage() == unselected[i]);
}

// Widgets need a QApplication, which this main creates, unlike the guiless one.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
