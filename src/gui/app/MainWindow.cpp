#include "gui/app/MainWindow.h"

#include "backups/BackupPurge.h"
#include "backups/DailyBackup.h"
#include "backups/RetentionPurge.h"
#include "backups/ServerDailyBackup.h"
#include "gui/app/AppObjectNames.h"
#include "gui/backups/BackupBrowser.h"
#include "gui/import/StartUpImport.h"
#include "gui/invoices/JournalArea.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/printing/SystemPrinters.h"
#include "gui/reports/PrintedReports.h"
#include "gui/reports/ResultsBox.h"
#include "gui/reports/SpreadsheetExports.h"
#include "gui/settings/SettingsArea.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/DateDialog.h"
#include "gui/stock/DateFilterMenu.h"
#include "gui/stock/DisplayOptions.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "gui/widgets/HintButton.h"
#include "gui/widgets/MessageBoxes.h"
#include "gui/widgets/ReadFailureReporter.h"
#include "invoices/InterruptedPosting.h"
#include "settings/IniFile.h"
#include "storage/BackgroundReads.h"
#include "storage/Clock.h"
#include "storage/Failure.h"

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
    : QMainWindow(parent), m_places(std::move(places)), m_boxes(boxes), m_clock(clock), m_stock(m_database),
      m_invoices(m_database), m_reports(m_database), m_backupLists(m_database),
      m_formStorage(*this, QString::fromLatin1(settingsSection), FormStorage::mainWindowProperties()),
      m_layoutStorage(AppObjectNames::mainWindow, QString::fromLatin1(settingsSection))
{
    setObjectName(AppObjectNames::mainWindow);
    // The reads no handler reports (grids painting, lists dropping down, the journal's lines
    // following their invoice) reach the user through one error box each time they fail.
    m_readFailures = new ReadFailureReporter(m_boxes, this);
    for (RecordSet *set : m_stock.all())
        m_readFailures->watch(*set);
    for (RecordSet *set : m_invoices.all())
        m_readFailures->watch(*set);
    m_readFailures->watch(m_reports.period);
    m_readFailures->watch(m_backupLists.view);
    setWindowTitle(QStringLiteral("Zarvo"));
    resize(1027, 650);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(AppObjectNames::pages);
    m_pageControl->setAccessibleName(tr("Разделы программы"));
    setCentralWidget(m_pageControl);

    auto *stockPage = new QWidget;
    stockPage->setObjectName(AppObjectNames::stockPage);
    buildStockPage(stockPage);
    m_pageControl->addTab(stockPage, tr("Склад"));

    auto *journalPage = new QWidget;
    journalPage->setObjectName(AppObjectNames::journalPage);
    m_journal = new JournalArea(m_invoices, m_boxes, journalPage);
    m_results = new ResultsBox(m_invoices, m_journal->sideArea());
    m_journal->sideArea()->layout()->addWidget(m_results);
    connect(m_journal, &JournalArea::invoicePartiesChosen, m_results, &ResultsBox::showInvoiceParties);
    buildPrintedReports();
    m_exports = new SpreadsheetExports(m_stock, m_invoices, m_reports, m_places, *m_results, m_boxes, this);
    placeExportButtons();
    auto *journalLayout = new QVBoxLayout(journalPage);
    journalLayout->setContentsMargins(0, 0, 0, 0);
    journalLayout->addWidget(m_journal);
    m_pageControl->addTab(journalPage, tr("Накладные"));

    auto *backupPage = new QWidget;
    backupPage->setObjectName(AppObjectNames::backupPage);
    m_backupBrowser = new BackupBrowser(m_places, m_backupLists, m_stock, m_boxes, backupPage);
    auto *backupLayout = new QVBoxLayout(backupPage);
    backupLayout->setContentsMargins(0, 0, 0, 0);
    backupLayout->addWidget(m_backupBrowser);
    m_pageControl->addTab(backupPage, tr("Откат по дате"));

    auto *settingsPage = new QWidget;
    settingsPage->setObjectName(AppObjectNames::settingsPage);
    buildSettingsPage(settingsPage);
    m_pageControl->addTab(settingsPage, tr("Настройки"));

    m_pageControl->setCurrentIndex(0);
    registerLayout();
    connect(m_pageControl, &QTabWidget::currentChanged, this, &MainWindow::onPageChanged);
    qApp->installEventFilter(this);

    runStartUp();

    // The date dialog is made once, hidden, and serves the stock list and the journal.
    m_dateDialog = new DateDialog(m_clock, this);
    m_dateMenu = new DateFilterMenu(
        *m_dateDialog, m_stock.list, m_invoices.journal, [this] { return m_pageControl->currentIndex(); }, m_boxes, this);
    m_stockList->grid()->setContextMenu(m_dateMenu);
    m_journal->journalGrid()->setContextMenu(m_dateMenu);
}

MainWindow::~MainWindow()
{
    if (qApp)
        qApp->removeEventFilter(this);
    if (!m_settingsSaved)
        saveSettings(true);
    // The grids and their models go before the record sets they show.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    closeLists();
}

void MainWindow::buildStockPage(QWidget *page)
{
    auto *splitter = new QSplitter(Qt::Horizontal, page);
    splitter->setObjectName(AppObjectNames::stockSplitter);
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);

    auto *mainArea = new QWidget(splitter);
    mainArea->setObjectName(AppObjectNames::stockListPanel);
    m_stockList = new StockListArea(m_stock, m_boxes, mainArea);

    m_refreshButton = makeHintButton(AppObjectNames::refreshButton,
                                     tr("Обновить данные во всех таблицах (в многопользовательском варианте работы)"),
                                     style()->standardIcon(QStyle::SP_BrowserReload), mainArea);
    connect(m_refreshButton, &QToolButton::clicked, this, &MainWindow::refreshAll);

    // Under the list: the print and export buttons, the refresh button and the zero check box.
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(AppObjectNames::stockButtonRow);
    buttonRow->addWidget(m_refreshButton);
    buttonRow->addWidget(m_stockList->zeroCheckBox());
    buttonRow->addStretch(1);
    m_stockButtons = buttonRow;

    auto *mainLayout = new QVBoxLayout(mainArea);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_stockList, 1);
    mainLayout->addLayout(buttonRow);

    auto *rightPanel = new QWidget(splitter);
    rightPanel->setObjectName(AppObjectNames::rightPanel);
    rightPanel->setMinimumWidth(200);
    // Top to bottom: the pending invoice (mode caption, pending grid, sender and recipient, its
    // buttons) above the stretch, the current-record panel at the bottom.
    auto *rightLayout = new QVBoxLayout(rightPanel);
    rightLayout->setObjectName(AppObjectNames::rightPanelLayout);
    rightLayout->setContentsMargins(2, 2, 2, 2);
    m_currentRecord = new CurrentRecordPanel(m_stock, m_boxes, rightPanel);
    m_pendingInvoice = new PendingInvoicePanel(m_database, m_invoices, m_stock, *m_currentRecord, m_boxes, m_clock,
                                               m_places.postingIdFile(), rightPanel);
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
    m_settings = new SettingsArea(m_database, m_stock, m_invoices, m_boxes, page);
    m_displayOptions = new DisplayOptions(*m_stockList->grid(), m_settings->columnsPage(), m_settings->gridOptionsArea(), this);
    // The width and totals options act on these grids too; the backup view joins them the same way.
    m_displayOptions->addSharedGrid(m_pendingInvoice->pendingGrid());
    m_displayOptions->addSharedGrid(m_backupBrowser->backupView());

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_settings);
}

void MainWindow::registerLayout()
{
    if (auto *rightPanel = findChild<QWidget *>(AppObjectNames::rightPanel))
        m_layoutStorage.addPanel(*rightPanel);
    for (DataGrid *grid : {m_pendingInvoice->pendingGrid(), m_stockList->grid(), m_backupBrowser->backupView(),
                           m_journal->linesGrid(), m_journal->journalGrid()})
        m_layoutStorage.addGrid(*grid);
}

void MainWindow::buildPrintedReports()
{
    m_printers = new SystemPrinters(m_boxes, this);
    m_printedReports =
        new PrintedReports(m_reports, m_invoices, {*m_stockList->grid(), *m_journal->journalGrid(), *m_journal->linesGrid()},
                           *m_results, m_boxes, m_clock, *m_printers, this);
    // The stock list's print button first under the list; the current invoice's above the group
    // "Результаты"; the period lists' inside it, beside their export buttons.
    m_stockButtons->insertWidget(0, m_printedReports->stockListButton());
    auto *side = qobject_cast<QBoxLayout *>(m_journal->sideArea()->layout());
    side->insertWidget(side->indexOf(m_results), m_printedReports->invoiceButton());
}

void MainWindow::connectStockGridClicks()
{
    // Every click in a cell of the stock list loads its record into the current-record panel.
    connect(m_stockList->grid(), &DataGrid::cellClicked, this, [this](int row) {
        runGuarded(m_boxes, [this, row] {
            if (row >= 0 && m_stock.list.currentRow() != row)
                m_stock.list.moveTo(row);
            m_currentRecord->loadCurrentRecord();
        });
    });
}

void MainWindow::placeExportButtons()
{
    // Each export button stands beside its print button: under the stock list, beside the journal
    // above the group "Результаты", and in that group.
    m_stockButtons->insertWidget(m_stockButtons->indexOf(m_refreshButton), m_exports->stockListButton());
    auto *side = qobject_cast<QBoxLayout *>(m_journal->sideArea()->layout());
    side->insertWidget(side->indexOf(m_results), m_exports->invoiceButton());
    m_results->addButtonRow({m_printedReports->invoiceListButton(), m_exports->invoiceListButton()});
    m_results->addButtonRow({m_printedReports->goodsButton(), m_exports->goodsButton()});
}

void MainWindow::runStartUp()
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
             m_settings->showDatabaseLocation(m_location);
         }},
        {"backup settings",
         [this] {
             m_backup = readBackupSettings(IniFile::load(m_places.settingsFile()));
             m_settings->showBackupSettings(m_backup);
         }},
        {"connect",
         [this] {
             m_serverConnection = readServerConnection(IniFile::load(m_places.settingsFile()));
             if (!m_serverConnection.isEmpty()) {
                 // The tables are on a server; the working table stays the file beside the program.
                 m_database.connectToServer(parsedServerConnection(), m_places.workingTablePath());
                 // A posting whose end the last run did not see is settled now: lines the server
                 // holds leave the working table. Should that fail, the next posting settles it
                 // again, so start-up goes on.
                 runGuarded(m_boxes,
                            [this] { InterruptedPosting(m_database, m_invoices.pending, m_places.postingIdFile()).settle(); });
                 return;
             }
             // Tables of the earlier program are offered for conversion before they are opened.
             offerParadoxImport(m_places, m_boxes, m_clock, this);
             m_database.connect(m_places);
         }},
        {"open record sets",
         [this] {
             readListsInBackground();
             openLists(m_stock, m_invoices);
         }},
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
        {"current record",
         [this] {
             // The panel shows the first record when the list's first page has come, without the
             // window waiting for it.
             if (m_stock.list.hasFirstPage()) {
                 reloadCurrentRecord();
                 return;
             }
             connect(
                 &m_stock.list, &RecordSet::firstPageRead, this,
                 [this] { runGuarded(m_boxes, [this] { reloadCurrentRecord(); }); }, Qt::SingleShotConnection);
         }},
        {"period dates", [this] { setPeriodDatesToToday(); }},
    };
    for (const auto &step : steps) {
        if (!runGuarded(m_boxes, step.second))
            return; // the rest of the sequence is skipped; the window still opens
        ++m_stepsDone;
    }
}

ServerConnection MainWindow::parsedServerConnection()
{
    try {
        const ServerConnection server = ServerConnection::parse(m_serverConnection);
        m_settings->showServerConnection(m_serverConnection);
        return server;
    } catch (const Failure &failure) {
        // The stored string may hold a password: neither the field nor the message shows it.
        m_settings->showServerConnectionRefused();
        throw Failure(failure.message() + QLatin1Char('\n')
                      + tr("Укажите сервер базы данных заново на вкладке «Настройки»; новое значение действует со "
                           "следующего запуска программы."));
    }
}

void MainWindow::makeDailyBackup()
{
    // A copy that cannot be made is shown; the purge and the rest of start-up go on, as they
    // need no new copy.
    runGuarded(m_boxes, [this] {
        // On a server the stock table has no file: its rows are written into one, named by the
        // server's day of the table's last change.
        if (m_database.isServer())
            ServerDailyBackup(m_database, m_places.backupFolder()).make();
        else
            DailyBackup(m_places.stockTablePath(), m_places.backupFolder(), m_clock, m_database.busyTimeout()).make();
    });
    BackupPurge(m_places.backupFolder(), m_clock).run(m_backup.age);
}

void MainWindow::fillBackupList()
{
    m_backupBrowser->fillList();
}

void MainWindow::reloadCurrentRecord()
{
    m_currentRecord->loadCurrentRecord();
}

void MainWindow::setPeriodDatesToToday()
{
    m_results->setPeriodDates(m_clock.today());
}

RetentionSettings MainWindow::retentionSettings() const
{
    return m_settings->retentionSettings();
}

void MainWindow::restoreSettings()
{
    runGuarded(m_boxes, [this] {
        const IniFile ini = IniFile::load(m_places.settingsFile());
        m_layoutStorage.restore(ini);
        m_formStorage.restore(ini);
    });
}

void MainWindow::saveSettings(bool atDestruction)
{
    m_settingsSaved = true;
    // A window never shown has applied nothing, and keeps nothing over what the file holds.
    if (!m_formStorage.hasRestored())
        return;
    // A failure is shown and the shutdown goes on.
    runGuarded(m_boxes, [this, atDestruction] {
        IniFile ini = IniFile::load(m_places.settingsFile());
        m_formStorage.save(ini, atDestruction);
        m_layoutStorage.save(ini);
        saveServerConnection(ini);
        ini.save(m_places.settingsFile());
    });
}

void MainWindow::saveServerConnection(IniFile &ini)
{
    // What start-up showed is what the file holds: only a change is written.
    if (!m_settings->serverConnectionChanged())
        return;
    try {
        writeServerConnection(ini, m_settings->serverConnection());
    } catch (const Failure &failure) {
        m_boxes.inform(failure.message() + QLatin1Char('\n')
                       + tr("Новая строка подключения не сохранена: в настройках осталась прежняя."));
    }
}

void MainWindow::runRetentionPurge()
{
    // A start that never reached its tables has nothing to purge, and must still let the user
    // close. A server connection lost since start-up is met by the purge, which tells of it.
    if (!m_database.isConnected() && !m_database.isServer())
        return;
    const RetentionSettings settings = retentionSettings();
    RetentionPurge(m_database, m_clock)
        .run({.invoicesOn = settings.invoicesOn,
              .invoiceAge = settings.invoiceAge,
              .stockOn = settings.stockOn,
              .stockAge = settings.stockAge});
}

void MainWindow::onPageChanged(int index)
{
    runGuarded(m_boxes, [this, index] {
        if (index == 1)
            m_journal->showLastInvoice();
        // "Настройки": the current page of the reference lists is shown afresh.
        if (index == 3)
            m_settings->onListPageChanged(m_settings->referenceListTabs()->currentIndex());
    });
}

void MainWindow::refreshAll()
{
    runGuarded(m_boxes, [this] { refreshLists(m_stock, m_invoices); });
}

void MainWindow::readListsInBackground()
{
    m_background = std::make_unique<BackgroundReads>(m_database);
    for (RecordSet *set : m_stock.all())
        set->setBackgroundReads(m_background.get());
    for (RecordSet *set : {&m_invoices.journal, &m_invoices.lines, &m_invoices.senders, &m_invoices.recipients})
        set->setBackgroundReads(m_background.get());
}

void MainWindow::closeLists()
{
    m_stock.close();
    m_invoices.close();
    m_reports.period.close();
    m_backupLists.view.close();
}

void MainWindow::reloadAfterWheel()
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
            QMetaObject::invokeMethod(this, &MainWindow::reloadAfterWheel, Qt::QueuedConnection);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::runShutdown()
{
    return runGuarded(m_boxes, [this] {
        try {
            runRetentionPurge();
        } catch (const Failure &failure) {
            const bool outOfReach = failure.kind() == Failure::Kind::ConnectionLost || !m_database.isConnected();
            if (!m_database.isServer() || !outOfReach)
                throw;
            // A server out of reach must not keep the program from closing: the purge is told of
            // once and left to a later close.
            m_boxes.error(withCause(tr("Старые накладные и проданные товары не удалены: нет связи с сервером базы "
                                       "данных «%1». Их удалит одно из следующих закрытий программы.")
                                        .arg(m_database.serverName()),
                                    failure.message().section(QLatin1Char('\n'), 1)));
        }
    });
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_formStorage.hasRestored())
        restoreSettings();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    saveSettings();
    if (!runShutdown()) {
        // A failed purge keeps the window open; closing it again runs the purge again.
        event->ignore();
        return;
    }
    closeLists();
    event->accept();
}
