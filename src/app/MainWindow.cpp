#include "app/MainWindow.h"

#include "invoices/JournalArea.h"
#include "invoices/PendingInvoicePanel.h"
#include "printing/SystemPrinters.h"
#include "reports/PrintedReports.h"
#include "reports/ResultsBox.h"
#include "settings/IniFile.h"
#include "stock/CurrentRecordPanel.h"
#include "stock/DateDialog.h"
#include "stock/DateFilterMenu.h"
#include "stock/DisplayOptions.h"
#include "stock/StockListArea.h"
#include "storage/Clock.h"
#include "storage/Failure.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/ReadFailureReporter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace {
constexpr int rightPanelWidth = 411;
} // namespace

MainWindow::MainWindow(Places places, MessageBoxes &boxes, const Clock &clock, QWidget *parent)
    : QMainWindow(parent), m_places(std::move(places)), m_boxes(boxes), m_clock(clock), m_sets(m_database)
{
    setObjectName(QStringLiteral("TForm1"));
    // The reads no handler reports (grids painting, lists dropping down, the journal's lines
    // following their invoice) reach the user through one error box each time they fail.
    m_readFailures = new ReadFailureReporter(m_boxes, this);
    m_readFailures->watch(m_sets);
    setWindowTitle(QStringLiteral("Zarvo"));
    resize(1027, 650);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    m_pageControl->setAccessibleName(tr("Разделы программы"));
    setCentralWidget(m_pageControl);

    auto *stockPage = new QWidget;
    stockPage->setObjectName(QStringLiteral("TabSheet1"));
    buildStockPage(stockPage);
    m_pageControl->addTab(stockPage, tr("Склад"));

    auto *journalPage = new QWidget;
    journalPage->setObjectName(QStringLiteral("TabSheet10"));
    m_journal = new JournalArea(m_sets, m_boxes, journalPage);
    m_results = new ResultsBox(m_sets, m_journal->sideArea());
    m_journal->sideArea()->layout()->addWidget(m_results);
    connect(m_journal, &JournalArea::invoicePartiesChosen, m_results, &ResultsBox::showInvoiceParties);
    buildPrintedReports();
    auto *journalLayout = new QVBoxLayout(journalPage);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    journalLayout->addWidget(m_journal);
    m_pageControl->addTab(journalPage, tr("Накладные"));

    auto *backupPage = new QWidget;
    backupPage->setObjectName(QStringLiteral("TabSheet2"));
    m_pageControl->addTab(backupPage, tr("Откат по дате"));

    auto *settingsPage = new QWidget;
    settingsPage->setObjectName(QStringLiteral("TabSheet3"));
    buildSettingsPage(settingsPage);
    m_pageControl->addTab(settingsPage, tr("Настройки"));

    m_pageControl->setCurrentIndex(0);
    connect(m_pageControl, &QTabWidget::currentChanged, this, &MainWindow::PageControl1Change);
    qApp->installEventFilter(this);

    FormCreate();

    // The date dialog is made once, hidden, and serves the stock list and the journal.
    m_dateDialog = new DateDialog(m_clock, this);
    m_dateMenu = new DateFilterMenu(
        *m_dateDialog, m_sets.Query1, m_sets.Query4, [this] { return m_pageControl->currentIndex(); }, m_boxes, this);
    m_stockList->grid()->setContextMenu(m_dateMenu);
    m_journal->journalGrid()->setContextMenu(m_dateMenu);
}

MainWindow::~MainWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
    // The grids and their models go before the record sets they show.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    m_sets.closeAll();
}

void MainWindow::buildStockPage(QWidget *page)
{
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(QStringLiteral("RxSplitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    auto *mainArea = new QWidget(splitter);
    mainArea->setObjectName(QStringLiteral("SecretPanel2"));
    m_stockList = new StockListArea(m_sets, m_boxes, mainArea);

    m_refreshButton = new QToolButton(mainArea);
    m_refreshButton->setObjectName(QStringLiteral("SpeedButton15"));
    m_refreshButton->setAutoRaise(true);
    m_refreshButton->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    const QString refreshHint = tr("Обновить данные во всех таблицах (в многопользовательском варианте работы)");
    m_refreshButton->setToolTip(refreshHint);
    m_refreshButton->setAccessibleName(refreshHint);
    m_refreshButton->setFocusPolicy(Qt::StrongFocus);
    connect(m_refreshButton, &QToolButton::clicked, this, &MainWindow::SpeedButton15Click);

    // Under the list: the print and export buttons, the refresh button and the zero check box.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("StockButtonRow"));
    buttonRow->addWidget(m_refreshButton);
    buttonRow->addWidget(m_stockList->zeroCheckBox());
    buttonRow->addStretch(1);
    m_stockButtons = buttonRow;

    auto *mainLayout = new QVBoxLayout(mainArea);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_stockList, 1);
    mainLayout->addLayout(buttonRow);

    auto *rightPanel = new QWidget(splitter);
    rightPanel->setObjectName(QStringLiteral("SecretPanel1"));
    rightPanel->setMinimumWidth(200);
    // Top to bottom: the pending invoice (mode caption, pending grid, sender and recipient, its
    // buttons) above the stretch, the current-record panel at the bottom.
    auto *rightLayout = new QVBoxLayout(rightPanel);
    rightLayout->setObjectName(QStringLiteral("SecretPanel1Layout"));
    rightLayout->setContentsMargins(2, 2, 2, 2);
    m_currentRecord = new CurrentRecordPanel(m_sets, m_boxes, rightPanel);
    m_pendingInvoice = new PendingInvoicePanel(m_database, m_sets, *m_currentRecord, m_boxes, m_clock, rightPanel);
    rightLayout->addWidget(m_pendingInvoice, 1);
    rightLayout->addWidget(m_currentRecord);
    connectStockGridClicks();

    splitter->addWidget(mainArea);
    splitter->addWidget(rightPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({width() - rightPanelWidth - splitter->handleWidth(), rightPanelWidth});

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
}

void MainWindow::buildSettingsPage(QWidget *page)
{
    auto *lists = new QTabWidget(page);
    lists->setObjectName(QStringLiteral("PageControl2"));
    lists->setAccessibleName(tr("Справочники"));
    // The reference lists' pages; the last one holds the column boxes of the stock list.
    for (const QString &title : {tr("Категории"), tr("Раздел"), tr("Фирма"), tr("Страна"), tr("Отправители"), tr("Получатели")})
        lists->addTab(new QWidget, title);
    auto *columnsPage = new QWidget;
    columnsPage->setObjectName(QStringLiteral("TabSheetColumns"));
    lists->addTab(columnsPage, tr("Настройки таблицы"));

    auto *right = new QWidget(page);
    right->setObjectName(QStringLiteral("SettingsRight"));
    auto *gridOptions = new QWidget(right);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->addWidget(gridOptions);
    rightLayout->addStretch(1);
    m_displayOptions = new DisplayOptions(*m_stockList->grid(), columnsPage, gridOptions, this);
    // The width and totals options act on these grids too; the backup view joins them the same way.
    m_displayOptions->addSharedGrid(m_pendingInvoice->DBGridEh7());

    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lists, 1);
    layout->addWidget(right, 1);
}

void MainWindow::buildPrintedReports()
{
    m_printers = new SystemPrinters(m_boxes, this);
    m_printedReports = new PrintedReports(m_sets, {*m_stockList->grid(), *m_journal->journalGrid(), *m_journal->linesGrid()},
                                          *m_results, m_boxes, m_clock, *m_printers, this);
    // The stock list's print button first under the list; the current invoice's above the group
    // "Результаты"; the period lists' inside it.
    m_stockButtons->insertWidget(0, m_printedReports->SpeedButton1());
    auto *side = qobject_cast<QBoxLayout *>(m_journal->sideArea()->layout());
    side->insertWidget(side->indexOf(m_results), m_printedReports->SpeedButton9());
    m_results->addReportButton(m_printedReports->SpeedButton11());
    m_results->addReportButton(m_printedReports->SpeedButton12());
}

void MainWindow::connectStockGridClicks()
{
    // Every click in a cell of the stock list loads its record into the current-record panel.
    connect(m_stockList->grid(), &DataGrid::cellClicked, this, [this](int row) {
        runGuarded(m_boxes, [this, row] {
            if (row >= 0 && m_sets.Query1.currentRow() != row)
                m_sets.Query1.moveTo(row);
            m_currentRecord->DBGridEh1CellClick();
        });
    });
}

void MainWindow::FormCreate()
{
    const std::pair<const char *, std::function<void()>> steps[] = {
        {"backup folder",
         [this] {
             if (!QDir().mkpath(m_places.backupFolder()))
                 throw Failure(tr("Не удалось создать папку «%1».").arg(m_places.backupFolder()));
         }},
        // The settings file is read afresh by each step that needs it: the file is the storage.
        {"settings storage", [] {}},
        {"database location", [this] { m_location = readDatabaseLocation(IniFile::load(m_places.settingsFile()), m_places); }},
        {"default location",
         [this] {
             // readDatabaseLocation already fell back to the folder Data for a missing file.
             m_places.setDatabaseFolder(m_location.folder);
             m_places.setStockTablePath(m_location.stockTablePath);
         }},
        {"backup settings", [this] { m_backup = readBackupSettings(IniFile::load(m_places.settingsFile())); }},
        {"connect", [this] { m_database.connect(m_places); }},
        {"open record sets", [this] { m_sets.openAtStartUp(); }},
        {"daily backup",
         [this] {
             if (m_backup.enabled && m_backup.age != 0)
                 makeDailyBackup();
         }},
        {"backup list",
         [this] {
             try {
                 fillBackupList();
             } catch (...) {
                 // Every error of filling the backup list is ignored.
             }
         }},
        {"current record", [this] { reloadCurrentRecord(); }},
        {"period dates", [this] { setPeriodDatesToToday(); }},
    };
    for (const auto &step : steps) {
        if (!runGuarded(m_boxes, step.second))
            return; // the rest of the sequence is skipped; the window still opens
        ++m_stepsDone;
    }
}

void MainWindow::makeDailyBackup()
{
    // Not built yet: the daily backup copy and the purge of old copies.
}

void MainWindow::fillBackupList()
{
    // Not built yet: the list of backup copies and the view of the last one.
}

void MainWindow::reloadCurrentRecord()
{
    m_currentRecord->DBGridEh1CellClick();
}

void MainWindow::setPeriodDatesToToday()
{
    m_results->setPeriodDates(m_clock.today());
}

void MainWindow::saveSettings()
{
    // Not built yet: saving the settings file.
}

void MainWindow::runRetentionPurge()
{
    // Not built yet: purging old invoices and old sold-out goods.
}

void MainWindow::PageControl1Change(int index)
{
    runGuarded(m_boxes, [this, index] {
        if (index == 1)
            m_journal->showLastInvoice();
        // Page 3, "Настройки": the reference lists of the current page are shown afresh (not built yet).
    });
}

void MainWindow::SpeedButton15Click()
{
    runGuarded(m_boxes, [this] { m_sets.refreshAll(); });
}

void MainWindow::MouseWheelHandler()
{
    m_wheelReloadPending = false;
    runGuarded(m_boxes, [this] { reloadCurrentRecord(); });
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // A wheel event travels up the parents of the widget it is over; one reload follows it,
        // once the wheel has moved whatever it was over.
        if (widget && widget->window() == this && !m_wheelReloadPending) {
            m_wheelReloadPending = true;
            QMetaObject::invokeMethod(this, &MainWindow::MouseWheelHandler, Qt::QueuedConnection);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::FormClose()
{
    return runGuarded(m_boxes, [this] { runRetentionPurge(); });
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    if (!FormClose()) {
        // A failed purge keeps the window open; closing it again runs the purge again.
        event->ignore();
        return;
    }
    m_sets.closeAll();
    event->accept();
}
