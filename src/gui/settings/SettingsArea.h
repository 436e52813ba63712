#pragma once

#include "settings/ReferenceListRename.h"
#include "settings/RetentionSettings.h"

#include <QList>
#include <QString>
#include <QWidget>

class DataGrid;
class Database;
class FilenameEdit;
class MessageBoxes;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class InvoiceLists;
class StockLists;
class TextEdit;
struct BackupSettings;
struct DatabaseLocation;

// The tab "Настройки": at the left the reference lists (the tab control PageControl2 with a list
// grid on each of its first six pages) with the box Edit2 and the button SpeedButton4 that rename
// a value throughout the data; at the right the database location picker FilenameEdit1, the
// database server with its check, the three housekeeping settings and the place of the grids'
// display options.
class SettingsArea : public QWidget {
    Q_OBJECT
public:
    SettingsArea(Database &database, StockLists &stock, InvoiceLists &invoices, MessageBoxes &boxes, QWidget *parent = nullptr);

    QTabWidget *referenceListTabs() const { return m_lists; }
    DataGrid *listGrid(int page) const { return m_grids.at(page); }
    TextEdit *renameEdit() const { return m_edit; }
    QToolButton *renameButton() const { return m_renameButton; }
    FilenameEdit *databasePicker() const { return m_picker; }
    // "Сервер базы данных:": the libpq connection string of the server mode; empty in the folder mode.
    QLineEdit *serverEdit() const { return m_serverEdit; }
    QPushButton *serverCheckButton() const { return m_serverCheck; }
    QCheckBox *backupOnBox() const { return m_backupOn; }
    QSpinBox *backupAgeSpin() const { return m_backupAge; }
    QCheckBox *invoicesOnBox() const { return m_invoicesOn; }
    QSpinBox *invoiceAgeSpin() const { return m_invoiceAge; }
    QCheckBox *stockOnBox() const { return m_stockOn; }
    QSpinBox *stockAgeSpin() const { return m_stockAge; }
    // The page "Настройки таблицы", where the column boxes of the stock list go.
    QWidget *columnsPage() const { return m_columnsPage; }
    // Under the housekeeping settings, where the grids' display options go.
    QWidget *gridOptionsArea() const { return m_gridOptions; }

    // The remembered value of the list entry last loaded into Edit2.
    const QString &oldValue() const { return m_oldValue; }

    RetentionSettings retentionSettings() const;
    // The location and the backup settings as start-up read them.
    void showDatabaseLocation(const DatabaseLocation &location);
    void showBackupSettings(const BackupSettings &settings);
    // The server as the settings file names it.
    void showServerConnection(const QString &connection);
    // A stored connection string start-up refused: it is not shown, as it may hold a password,
    // and the settings file keeps it unless the user enters another.
    void showServerConnectionRefused();
    // The connection string as the field holds it now, and whether the user changed it from what
    // start-up showed.
    QString serverConnection() const;
    bool serverConnectionChanged() const;

public slots:
    // A click in any list grid: the current value of the page's list goes into Edit2.
    void onListClicked();
    // The page of PageControl2 changed, or the tab "Настройки" was entered.
    void onListPageChanged(int index);
    // "Обновить запись": renames the remembered value to the text of Edit2 throughout its table.
    void renameValue();
    // "Проверить подключение": whether the server of the field can be reached and holds the tables.
    void checkServer();

private:
    QWidget *makeListsPart();
    QWidget *makeSettingsPart();
    void loadCurrentValue(int page);

    StockLists &m_stock;
    MessageBoxes &m_boxes;
    ReferenceListRename m_rename;
    QString m_oldValue;

    QTabWidget *m_lists = nullptr;
    QList<DataGrid *> m_grids;
    QWidget *m_columnsPage = nullptr;
    TextEdit *m_edit = nullptr;
    QToolButton *m_renameButton = nullptr;
    FilenameEdit *m_picker = nullptr;
    QLineEdit *m_serverEdit = nullptr;
    QPushButton *m_serverCheck = nullptr;
    QString m_shownServer; // what start-up put into the field
    QCheckBox *m_backupOn = nullptr;
    QSpinBox *m_backupAge = nullptr;
    QCheckBox *m_invoicesOn = nullptr;
    QSpinBox *m_invoiceAge = nullptr;
    QCheckBox *m_stockOn = nullptr;
    QSpinBox *m_stockAge = nullptr;
    QWidget *m_gridOptions = nullptr;
};
