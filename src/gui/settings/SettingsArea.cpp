/*
 * Builds the settings tab as two halves and handles renaming in the reference lists and the check
 * of the database server. Selecting a row or a page loads the current value of that page's record
 * set into m_edit and remembers it in m_oldValue; renameValue later hands both texts to m_rename
 * and refreshes the stock list. The right half mostly holds values: the show methods fill its
 * fields, and retentionSettings and serverConnection read them back as they stand. The server
 * field is compared with m_shownServer to tell whether the user has changed it.
 */
#include "gui/settings/SettingsArea.h"

#include "gui/settings/FilenameEdit.h"
#include "gui/settings/SettingsObjectNames.h"
#include "gui/settings/SideTabWidget.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/GridBinding.h"
#include "gui/widgets/HintButton.h"
#include "gui/widgets/Looks.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/RecordSetModel.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WaitCursor.h"
#include "settings/StartUpSettings.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Failure.h"
#include "storage/ServerConnection.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// The object names of the list grids, by page index, as the stored layout knows them.
constexpr const char *listGridNames[] = {SettingsObjectNames::categoryListGrid, SettingsObjectNames::sectionListGrid,
                                         SettingsObjectNames::makerListGrid,    SettingsObjectNames::countryListGrid,
                                         SettingsObjectNames::senderListGrid,   SettingsObjectNames::recipientListGrid};

// Doubles as the count of list pages: an index from 0 to 5 has a list, and the slots test against
// this before they touch one. It has to agree with referenceListPages() and listGridNames when a
// list is added or removed.
constexpr int settingsPage = 6; // "Настройки таблицы": no list

QString renameQuestion()
{
    return QObject::tr("Применить изменения по всей базе данных?");
}

QString renameFailed()
{
    return QObject::tr("Не удалось произвести обновление записи.\r\nПопробуйте перезапустить программу");
}

QString serverHint()
{
    return QObject::tr("Строка подключения к серверу PostgreSQL, на котором хранятся таблицы программы: "
                       "host=… port=… dbname=… user=…, адрес postgresql://… или service=… (запись файла "
                       "pg_service.conf).\nПароль в строку не пишется: он хранится в файле ~/.pgpass.\n"
                       "Пустое поле: таблицы хранятся в папке базы данных.\n"
                       "Новое значение действует со следующего запуска программы.");
}

} // namespace

SettingsArea::SettingsArea(Database &database, StockLists &stock, InvoiceLists &invoices, MessageBoxes &boxes, QWidget *parent)
    : QWidget(parent), m_stock(stock), m_boxes(boxes), m_rename(database, stock, invoices)
{
    setObjectName(SettingsObjectNames::settingsArea);
    auto *separator = new QFrame(this);
    separator->setObjectName(SettingsObjectNames::separator);
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(makeListsPart(), 1);
    layout->addWidget(separator);
    layout->addWidget(makeSettingsPart(), 1);

    // Connected only after both halves exist. Adding the first tab already makes a QTabWidget emit
    // currentChanged, and the slot uses m_edit and m_renameButton, which makeListsPart creates
    // after the tabs.
    connect(m_lists, &QTabWidget::currentChanged, this, &SettingsArea::onListPageChanged);
}

QWidget *SettingsArea::makeListsPart()
{
    auto *part = new QWidget(this);
    part->setObjectName(SettingsObjectNames::referenceListsPart);
    // Its tabs in a column at the left, all seven in sight at the window's designed size.
    m_lists = new SideTabWidget(part);
    m_lists->setObjectName(SettingsObjectNames::referenceListTabs);
    m_lists->setAccessibleName(tr("Справочники"));
    Looks::bold(m_lists->tabBar());

    const QList<ReferenceListPage> &pages = referenceListPages();
    // One index ties together the tab, the grid's object name, the record set of m_rename and the
    // place in m_grids, so the order of referenceListPages() has to match listGridNames, which
    // must have a name for each page.
    for (int index = 0; index < pages.size(); ++index) {
        const ReferenceListPage &page = pages.at(index);
        auto *sheet = new QWidget;
        auto *grid = new DataGrid(sheet);
        grid->setObjectName(listGridNames[index]);
        grid->setAccessibleName(page.tab);
        grid->setColumns({{.field = page.field, .title = page.title, .width = 250, .sortable = false}});
        grid->setFooterRowCount(0);
        grid->setCellsColor(QApplication::palette().color(QPalette::ToolTipBase));
        Looks::boldColoured(grid->tableView()->horizontalHeader(), Qt::blue, QPalette::ButtonText);
        // The sender and recipient lists fit their column to the grid's width.
        grid->setAutoFitWidths(page.invoiceParties);
        // The click handler below captures this record set by reference, so it has to live as long
        // as the grid can send clicks.
        RecordSet &list = m_rename.listOfPage(index);
        grid->setModel(new RecordSetModel(list, grid));
        GridBinding::followCurrentRow(*grid, list);
        // The list is moved before onListClicked runs, because the value is read from the list's
        // current row and not from the row clicked. A negative row, or the one already current,
        // moves nothing.
        connect(grid, &DataGrid::cellClicked, this, [this, &list](int row) {
            runGuarded(m_boxes, [&list, row] {
                if (row >= 0 && list.currentRow() != row)
                    list.moveTo(row);
            });
            onListClicked();
        });
        // Enter on a row loads it as a click does, for those who work from the keyboard.
        connect(grid->tableView(), &QAbstractItemView::activated, this, &SettingsArea::onListClicked);
        auto *sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        sheetLayout->addWidget(grid);
        m_lists->addTab(sheet, page.tab);
        m_grids << grid;
    }
    m_columnsPage = new QWidget;
    m_columnsPage->setObjectName(SettingsObjectNames::columnsPage);
    // Its boxes scroll in a narrow window, so that beside the column of tabs they never make the
    // window wider than it could be before.
    auto *columnsScroll = new QScrollArea;
    columnsScroll->setObjectName(SettingsObjectNames::columnsScroll);
    columnsScroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the scroll area where there is room; without it the page would stay
    // at its own size.
    columnsScroll->setWidgetResizable(true);
    columnsScroll->setWidget(m_columnsPage);
    // Added after the loop so that its index is settingsPage.
    m_lists->addTab(columnsScroll, tr("Настройки таблицы"));

    m_edit = new TextEdit(&m_boxes, part);
    m_edit->setObjectName(SettingsObjectNames::renameEdit);
    m_edit->setAccessibleName(tr("Новое значение записи справочника"));
    // Gives the box the same background as the cells of the list grids.
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    m_edit->setPalette(palette);

    m_renameButton = makeHintButton(SettingsObjectNames::renameButton, tr("Обновить запись"),
                                    style()->standardIcon(QStyle::SP_DialogApplyButton), part);
    connect(m_renameButton, &QToolButton::clicked, this, &SettingsArea::renameValue);

    auto *editRow = new QHBoxLayout;
    editRow->addWidget(m_edit, 1);
    editRow->addWidget(m_renameButton);
    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_lists, 1);
    layout->addLayout(editRow);
    return part;
}

QWidget *SettingsArea::makeSettingsPart()
{
    auto *part = new QWidget(this);
    part->setObjectName(SettingsObjectNames::settingsPart);
    auto *grid = new QGridLayout(part);

    auto *pathLabel = new QLabel(tr("Путь до базы данных"), part);
    Looks::bold(pathLabel);
    m_picker = new FilenameEdit(part);
    m_picker->setObjectName(SettingsObjectNames::databasePicker);
    m_picker->setMessageBoxes(&m_boxes);
    m_picker->setFilter(tr("Файлы БД (*.DB)"), QStringLiteral("ZarvoBase.DB"));
    m_picker->setDefaultExtension(QStringLiteral("db"));
    // Stands in the field until showDatabaseLocation replaces it.
    m_picker->setFileName(QStringLiteral("ZarvoBase.DB"));
    pathLabel->setBuddy(m_picker->field());
    grid->addWidget(pathLabel, 0, 0, 1, 3);
    grid->addWidget(m_picker, 1, 0, 1, 3);

    auto *serverLabel = new QLabel(tr("Сервер базы данных:"), part);
    Looks::bold(serverLabel);
    m_serverEdit = new QLineEdit(part);
    m_serverEdit->setObjectName(SettingsObjectNames::serverEdit);
    m_serverEdit->setAccessibleName(tr("Сервер базы данных"));
    m_serverEdit->setToolTip(serverHint());
    m_serverEdit->setClearButtonEnabled(true);
    serverLabel->setBuddy(m_serverEdit);
    m_serverCheck = new QPushButton(tr("Проверить подключение"), part);
    m_serverCheck->setObjectName(SettingsObjectNames::serverCheckButton);
    m_serverCheck->setToolTip(tr("Проверить, отвечает ли сервер базы данных и есть ли на нём таблицы программы"));
    connect(m_serverCheck, &QPushButton::clicked, this, &SettingsArea::checkServer);
    auto *serverRow = new QHBoxLayout;
    serverRow->addWidget(m_serverEdit, 1);
    serverRow->addWidget(m_serverCheck);
    grid->addWidget(serverLabel, 2, 0, 1, 3);
    grid->addLayout(serverRow, 3, 0, 1, 3);

    // Builds one row of check box, day count and unit, and hands the two controls back through the
    // reference parameters, which are the members retentionSettings reads. Until other values are
    // set, each box is ticked and each count is the initial value of its range.
    const auto dayCount = [&](int row, const char *boxName, const QString &caption, const char *spinName, const DayRange &range,
                              QCheckBox *&box, QSpinBox *&spin) {
        box = new QCheckBox(caption, part);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setChecked(true);
        Looks::bold(box);
        spin = new QSpinBox(part);
        spin->setObjectName(QString::fromLatin1(spinName));
        // The range comes before the value: a new QSpinBox allows 0 to 99, so an initial value of
        // 120 set first would be cut to 99.
        spin->setRange(range.minimum, range.maximum);
        spin->setValue(range.initial);
        spin->setAccessibleName(caption + tr(", дней"));
        auto *days = new QLabel(tr("дней"), part);
        Looks::bold(days);
        grid->addWidget(box, row, 0);
        grid->addWidget(spin, row, 1);
        grid->addWidget(days, row, 2);
    };
    dayCount(4, SettingsObjectNames::backupOnBox, tr("Максимальный возраст резервной базы"), SettingsObjectNames::backupAgeSpin,
             backupAgeRange, m_backupOn, m_backupAge);
    dayCount(5, SettingsObjectNames::invoicesOnBox, tr("Максимальный возраст накладной"), SettingsObjectNames::invoiceAgeSpin,
             invoiceAgeRange, m_invoicesOn, m_invoiceAge);
    dayCount(6, SettingsObjectNames::stockOnBox, tr("Максимальный возраст товара с кол-ом = 0"),
             SettingsObjectNames::stockAgeSpin, stockAgeRange, m_stockOn, m_stockAge);

    // Left empty here; gridOptionsArea() hands it out to be filled.
    m_gridOptions = new QWidget(part);
    m_gridOptions->setObjectName(SettingsObjectNames::gridOptions);
    grid->addWidget(m_gridOptions, 7, 0, 1, 3);
    // The empty row below takes the spare height, which keeps the controls together at the top.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(0, 1);
    return part;
}

// Reads the controls at the moment of the call, so edits not yet saved are included. An age is
// returned even when its box is not ticked.
RetentionSettings SettingsArea::retentionSettings() const
{
    return {.invoicesOn = m_invoicesOn->isChecked(),
            .invoiceAge = m_invoiceAge->value(),
            .stockOn = m_stockOn->isChecked(),
            .stockAge = m_stockAge->value(),
            .backupOn = m_backupOn->isChecked(),
            .backupAge = m_backupAge->value()};
}

void SettingsArea::showDatabaseLocation(const DatabaseLocation &location)
{
    m_picker->setInitialDir(location.folder);
    m_picker->setFileName(location.stockTablePath);
}

void SettingsArea::showBackupSettings(const BackupSettings &settings)
{
    // The spin box pulls an age outside its range to the nearest limit, and retentionSettings then
    // returns that limit and not the value passed in.
    m_backupAge->setValue(settings.age);
    m_backupOn->setChecked(settings.enabled);
}

void SettingsArea::showServerConnection(const QString &connection)
{
    // Trimmed just as serverConnection() trims the field, so that blanks around a stored string do
    // not count as a change by the user.
    m_shownServer = connection.trimmed();
    m_serverEdit->setText(m_shownServer);
}

void SettingsArea::showServerConnectionRefused()
{
    // With both the remembered string and the field empty, serverConnectionChanged() stays false
    // until something is typed, which is how a caller can tell that the refused string was not
    // replaced. The placeholder shows only while the field is empty.
    m_shownServer.clear();
    m_serverEdit->clear();
    m_serverEdit->setPlaceholderText(tr("строка из файла настроек не принята и не показана"));
}

QString SettingsArea::serverConnection() const
{
    return m_serverEdit->text().trimmed();
}

bool SettingsArea::serverConnectionChanged() const
{
    // Compares with what was last shown, not with what was last saved: typing the shown string
    // again counts as unchanged.
    return serverConnection() != m_shownServer;
}

void SettingsArea::checkServer()
{
    runGuarded(m_boxes, [this] {
        const QString text = serverConnection();
        // An empty field is a valid choice, the folder mode, so it is answered before anything is
        // parsed.
        if (text.isEmpty()) {
            m_boxes.inform(tr("Сервер базы данных не указан: таблицы программы хранятся в папке базы данных."));
            return;
        }
        // A string that cannot be read fails here with its refusal, which never repeats a password.
        const ServerConnection server = ServerConnection::parse(text);
        Database::ServerCheck check;
        {
            // Kept in a block of its own so that the wait cursor is gone before a message box
            // opens; the result is declared outside to outlive it.
            const WaitCursor waiting;
            check = Database::checkServer(server);
        }
        if (check.result != Database::ServerCheck::Result::Ready) {
            m_boxes.error(check.message);
            return;
        }
        // The remark about the next start is added only where the field differs from the string
        // start-up showed.
        m_boxes.inform(serverConnectionChanged()
                           ? check.message + QLatin1Char('\n') + tr("Программа подключится к нему при следующем запуске.")
                           : check.message);
    });
}

// The page must be a list page, from 0 to 5. A list that is closed or has no current row empties
// the box, so the value of an earlier row cannot stay behind. Only the box is set; the callers
// copy its text into m_oldValue.
void SettingsArea::loadCurrentValue(int page)
{
    const RecordSet &list = m_rename.listOfPage(page);
    const QString field = referenceListPages().at(page).field;
    m_edit->setText(list.isOpen() && list.hasCurrentRow() ? list.text(field) : QString());
}

void SettingsArea::onListClicked()
{
    runGuarded(m_boxes, [this] {
        const int page = m_lists->currentIndex();
        if (page >= 0 && page < settingsPage)
            loadCurrentValue(page);
        // Read back from the box after loading, so that old and new value start out equal. If
        // "Sugar" is loaded and the user types "White sugar", the rename gets exactly these two
        // texts.
        m_oldValue = m_edit->text();
    });
}

// Loading the value of the new page replaces whatever was typed but not applied. On the settings
// page the box and button are hidden and the text stays, until a list page loads its own value
// again. An index of -1, which Qt sends when there is no current page, is treated like the
// settings page.
void SettingsArea::onListPageChanged(int index)
{
    runGuarded(m_boxes, [this, index] {
        const bool listPage = index >= 0 && index < settingsPage;
        m_edit->setVisible(listPage);
        m_renameButton->setVisible(listPage);
        if (listPage)
            loadCurrentValue(index);
        m_oldValue = m_edit->text();
    });
}

void SettingsArea::renameValue()
{
    const int page = m_lists->currentIndex();
    // The question comes last in the condition, so it is asked only on a list page. Refusing it
    // skips the rename but not the refresh at the end.
    if (page >= 0 && page < settingsPage && m_boxes.confirm(renameQuestion(), MessageBoxes::Buttons::OkCancel)) {
        // Both kinds of exception end in the same general text with their cause added, and are
        // caught here so that the refresh below still runs after a failed rename.
        try {
            m_rename.run(page, m_oldValue, m_edit->text());
        } catch (const Failure &failure) {
            m_boxes.error(withCause(renameFailed(), failure.message()));
        } catch (const std::exception &error) {
            m_boxes.error(withCause(renameFailed(), QString::fromLocal8Bit(error.what())));
        }
    }
    // The stock list is read again in every case.
    runGuarded(m_boxes, [this] { m_stock.list.refresh(); });
}
