#pragma once

#include "backups/BackupLists.h"
#include "gui/settings/FormStorage.h"
#include "gui/settings/LayoutStorage.h"
#include "invoices/InvoiceLists.h"
#include "reports/ReportLists.h"
#include "settings/RetentionSettings.h"
#include "settings/StartUpSettings.h"
#include "stock/StockLists.h"
#include "storage/Database.h"
#include "storage/Places.h"

#include <QMainWindow>

#include <memory>

class BackgroundReads;
class BackupBrowser;
class Clock;
class CurrentRecordPanel;
class PendingInvoicePanel;
class PrintedReports;
class QHBoxLayout;
class SystemPrinters;
class DateFilterMenu;
class DisplayOptions;
class DateDialog;
class IniFile;
class JournalArea;
class MessageBoxes;
class QTabWidget;
class QToolButton;
class ReadFailureReporter;
class ResultsBox;
class SpreadsheetExports;
class SettingsArea;
class StockListArea;

// The main window "Zarvo": four pages, the start-up sequence, the refresh button, the mouse
// wheel and the shutdown.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window runs the start-up sequence; an error in it is shown and skips the rest.
    MainWindow(Places places, MessageBoxes &boxes, const Clock &clock, QWidget *parent = nullptr);
    ~MainWindow() override;

    const Places &places() const { return m_places; }
    // The record sets of the subsystems, on the window's connection.
    StockLists &stockLists() { return m_stock; }
    InvoiceLists &invoiceLists() { return m_invoices; }
    ReportLists &reportLists() { return m_reports; }
    BackupLists &backupLists() { return m_backupLists; }
    Database &database() { return m_database; }
    // The background connection of the lists; null before start-up has connected.
    BackgroundReads *backgroundReads() const { return m_background.get(); }
    const DatabaseLocation &databaseLocation() const { return m_location; }
    const BackupSettings &backupSettings() const { return m_backup; }
    // The start-up steps that ran to their end, counted from 1.
    int startUpStepsDone() const { return m_stepsDone; }

    QTabWidget *pageControl() const { return m_pageControl; }
    StockListArea *stockList() const { return m_stockList; }
    JournalArea *journal() const { return m_journal; }
    ResultsBox *results() const { return m_results; }
    SpreadsheetExports *spreadsheetExports() const { return m_exports; }
    DisplayOptions *displayOptions() const { return m_displayOptions; }
    DateDialog *dateDialog() const { return m_dateDialog; }
    DateFilterMenu *dateMenu() const { return m_dateMenu; }
    CurrentRecordPanel *currentRecordPanel() const { return m_currentRecord; }
    PendingInvoicePanel *pendingInvoice() const { return m_pendingInvoice; }
    BackupBrowser *backupBrowser() const { return m_backupBrowser; }
    SettingsArea *settingsArea() const { return m_settings; }
    // The housekeeping settings as the tab "Настройки" holds them now.
    RetentionSettings retentionSettings() const;
    PrintedReports *printedReports() const { return m_printedReports; }

public slots:
    void onPageChanged(int index);
    void refreshAll();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void runStartUp();
    bool runShutdown();
    void reloadAfterWheel();
    void buildStockPage(QWidget *page);
    void buildSettingsPage(QWidget *page);
    void connectStockGridClicks();
    void placeExportButtons();
    // The panel and the grids whose widths the settings file keeps.
    void registerLayout();
    void buildPrintedReports();

    // The stored server's connection string, shown on the settings tab; one that is refused is not.
    ServerConnection parsedServerConnection();
    // Places of the start-up sequence that later parts of the program fill in.
    void makeDailyBackup();       // the daily backup and backup purge
    void fillBackupList();        // the backup list and the last backup in its view
    void reloadCurrentRecord();   // the current-record panel from the stock list's current row
    void setPeriodDatesToToday(); // the period fields of "Результаты"
    // The stored settings and widths, applied when the window is first shown.
    void restoreSettings();
    // Places of the shutdown. The settings are saved when the window closes, or when it is
    // destroyed without having closed.
    void saveSettings(bool atDestruction = false);
    // The server of the settings tab, when the user changed it; one that is refused is not written.
    void saveServerConnection(IniFile &ini);
    void runRetentionPurge();
    void closeLists();
    // The lists the window shows read their counts, sums and long reads in the background.
    void readListsInBackground();

    Places m_places;
    MessageBoxes &m_boxes;
    const Clock &m_clock;
    Database m_database;
    // The second connection of the lists the window shows: their counts, sums and long reads.
    std::unique_ptr<BackgroundReads> m_background;
    StockLists m_stock;
    InvoiceLists m_invoices;
    ReportLists m_reports;
    BackupLists m_backupLists;
    DatabaseLocation m_location;
    QString m_serverConnection; // as the settings file held it at start-up; empty in the folder mode
    BackupSettings m_backup;
    int m_stepsDone = 0;
    FormStorage m_formStorage;
    LayoutStorage m_layoutStorage;
    bool m_settingsSaved = false;
    bool m_wheelReloadPending = false;

    ReadFailureReporter *m_readFailures = nullptr;
    QTabWidget *m_pageControl = nullptr;
    StockListArea *m_stockList = nullptr;
    JournalArea *m_journal = nullptr;
    ResultsBox *m_results = nullptr;
    SpreadsheetExports *m_exports = nullptr;
    CurrentRecordPanel *m_currentRecord = nullptr;
    PendingInvoicePanel *m_pendingInvoice = nullptr;
    BackupBrowser *m_backupBrowser = nullptr;
    QToolButton *m_refreshButton = nullptr;
    QHBoxLayout *m_stockButtons = nullptr;
    SystemPrinters *m_printers = nullptr;
    PrintedReports *m_printedReports = nullptr;
    DisplayOptions *m_displayOptions = nullptr;
    SettingsArea *m_settings = nullptr;
    DateDialog *m_dateDialog = nullptr;
    DateFilterMenu *m_dateMenu = nullptr;
};
