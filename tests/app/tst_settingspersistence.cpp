/*
 * Starts the main window on a settings file in a fresh test folder, closes or destroys it, and
 * checks both what the window took from the file and what the file holds afterwards. The tests
 * write raw bytes before the start, because settings are applied while the window starts, and read
 * the file back from disk only after the window has closed or gone. The window, the folder and the
 * recorded message boxes come from the base class and are shared by the helpers and the tests.
 * Layout is stored as numbered Line keys, which the tests check for order, for leftovers and for
 * unreadable content.
 */
#include "ReadOnlyFile.h"
#include "WindowTest.h"
#include "gui/invoices/JournalArea.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/settings/FilenameEdit.h"
#include "gui/settings/SettingsArea.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "settings/IniFile.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStringDecoder>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>

// The settings file as the program writes it at shutdown and applies it at the next start.
class SettingsPersistenceTest : public WindowTest<> {
    Q_OBJECT

    QString settingsPath() const { return folder->places().settingsFile(); }
    // Loads from disk on each call, so a value read after a close is what was really written and
    // not something the window still holds in memory.
    IniFile stored() const { return IniFile::load(settingsPath()); }
    QString storedValue(const QString &key) const { return stored().value(QStringLiteral("TForm1"), key); }
    // The stored layout is one run of Line keys, Line0 on, fewer than the number given, ending
    // with the window's "end".
    void verifyOneRunOfLines(int fewerThan) const
    {
        // The filter keeps file order, so comparing position with number below catches a gap, a
        // duplicate and a wrong order alike. Keys such as Line or Line1x do not match the anchored
        // pattern.
        const QStringList lines = storedKeys().filter(QRegularExpression(QStringLiteral("^Line\\d+$")));
        // The lower bound shows that a real layout was written and keeps the last index below
        // valid. A failed check returns only from this helper, so a caller that goes on must ask
        // QTest::currentTestFailed() first.
        QVERIFY(lines.size() > 10 && lines.size() < fewerThan);
        for (int number = 0; number < lines.size(); ++number)
            QCOMPARE(lines.at(number), QStringLiteral("Line%1").arg(number));
        QCOMPARE(storedValue(QStringLiteral("Line%1").arg(lines.size() - 1)), QStringLiteral("'end'"));
    }
    // The keys of the section in the order the file holds them.
    QStringList storedKeys() const
    {
        // The raw bytes are split here, without IniFile, so that order and duplicates show exactly
        // as they stand in the file. Sections are not told apart: keys of any section would be
        // listed, so this suits files with the one section.
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList keys;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // Only the first equals sign counts, so a value may hold more of them. Section headers
            // and blank lines have none and are skipped, as is a line that starts with one.
            if (const qsizetype equals = line.indexOf('='); equals > 0)
                keys << QString::fromLatin1(line.left(equals));
        }
        return keys;
    }
    // One full restart on the same folder. The close must come before the reset, because a window
    // destroyed while still open is saved as visible. The new window then reads what the old one
    // wrote.
    void closeAndStartAgain()
    {
        QVERIFY(window->close());
        window.reset();
        startWindow();
    }
    SettingsArea *settings() const { return window->settingsArea(); }
    DataGrid *stockGrid() const { return window->stockList()->grid(); }
    QWidget *rightPanel() const { return window->findChild<QWidget *>(QStringLiteral("SecretPanel1")); }
    // Resizes a column as dragging its border does.
    void dragColumnWidth(DataGrid *grid, const QString &field, int width)
    {
        // The field's index in the stock list model serves as the header's section index. An
        // unknown field gives a negative index, which fails the check before any section is
        // resized.
        const int modelColumn = window->stockLists().list.fieldIndex(field);
        QVERIFY(modelColumn >= 0);
        grid->tableView()->horizontalHeader()->resizeSection(modelColumn, width);
    }

    // A folder beside the program folder with copies of the three tables, its stock table holding
    // one record named after the folder.
    QString sharedFolder(const QString &name) const
    {
        // An empty result means the folder could not be made, and callers check for it. The record
        // carries the folder's name, so a test can tell from one Name which folder's table the
        // program opened.
        const QString shared = folder->path() + QLatin1Char('/') + name;
        if (!QDir().mkpath(shared))
            return {};
        for (const char *table : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"})
            QFile::copy(folder->dataFile(QString::fromLatin1(table)), shared + QLatin1Char('/') + QLatin1String(table));
        // The table path is relative to the program's data folder, hence the step up before the
        // folder's name.
        folder->exec(QStringLiteral("../") + name + QStringLiteral("/ZarvoBase.DB"),
                     QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES (?, 'папка', 1, 1)"), {name});
        return shared;
    }
    QByteArray storedBytes() const
    {
        // A file that cannot be opened gives empty bytes, which then fail the caller's comparison.
        QFile file(settingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void dropOntoPicker(const QString &path)
    {
        FilenameEdit *picker = settings()->databasePicker();
        // The events only point to this data and do not own it, so it has to outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = picker->field()->rect().center();
        // Enter and drop are sent straight to the picker in the order a real drag has. Each must
        // be accepted: a refused enter ends the helper before the drop is sent.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &drop);
        QVERIFY(drop.isAccepted());
    }

private slots:
    // Qt Test calls this and cleanup() around every test and every data row, so no row sees a
    // settings file left by another.
    void init() { makeFolder(); }
    void cleanup() { closeWindow(); }

    void firstCloseWritesEveryKeyInItsOrder()
    {
        startWindow();
        // The focused control is what ActiveControl stores, so the focus is set before the close
        // to make the value DBGridEh1 below certain.
        stockGrid()->setFocus();
        QVERIFY(window->close());
        QStringList expected{QStringLiteral("FormVersion"), QStringLiteral("Flags"), QStringLiteral("ShowCmd"),
                             QStringLiteral("PixelsPerInch")};
        const QSize screen = window->screen()->geometry().size();
        // Each position is stored twice, first under the screen size and then bare. On a 1920x1080
        // screen the order is MinMaxPos(1920x1080), MinMaxPos, NormPos(1920x1080), NormPos.
        const QString suffix = QStringLiteral("(%1x%2)").arg(screen.width()).arg(screen.height());
        for (const char *key : {"MinMaxPos", "NormPos"})
            expected << QString::fromLatin1(key) + suffix << QString::fromLatin1(key);
        expected << QStringLiteral("Visible") << QStringLiteral("ActiveControl");
        for (int number = 1; number <= 17; ++number)
            expected << QStringLiteral("CheckBox%1_Checked").arg(number);
        expected << QStringLiteral("FilenameEdit1_InitialDir") << QStringLiteral("FilenameEdit1_FileName");
        for (int number = 1; number <= 3; ++number)
            expected << QStringLiteral("RxSpinEdit%1_Value").arg(number);
        const QStringList keys = storedKeys();
        // The fixed keys come to 32: four, four positions, two, seventeen check boxes, two paths
        // and three day counts. Line0 must therefore stand at index 32, with nothing between it
        // and RxSpinEdit3_Value.
        QCOMPARE(keys.mid(0, expected.size()), expected);
        QVERIFY(keys.size() > expected.size() + 10);
        for (int number = 0; number < keys.size() - expected.size(); ++number)
            QCOMPARE(keys.at(expected.size() + number), QStringLiteral("Line%1").arg(number));

        // NormPos holds left, top, right and bottom, with right and bottom as left plus width and
        // top plus height. A window of 1027x650 at 100,50 is stored as 100,50,1127,700. Visible is
        // 0 because the window is already closed when the file is written.
        const QMap<QString, QString> values{
            {QStringLiteral("FormVersion"), QStringLiteral("0")},
            {QStringLiteral("ShowCmd"), QStringLiteral("1")},
            {QStringLiteral("Visible"), QStringLiteral("0")},
            {QStringLiteral("ActiveControl"), QStringLiteral("DBGridEh1")},
            {QStringLiteral("NormPos"), QStringLiteral("%1,%2,%3,%4")
                                            .arg(window->geometry().left())
                                            .arg(window->geometry().top())
                                            .arg(window->geometry().left() + 1027)
                                            .arg(window->geometry().top() + 650)},
            {QStringLiteral("CheckBox1_Checked"), QStringLiteral("False")},
            {QStringLiteral("CheckBox2_Checked"), QStringLiteral("True")},
            {QStringLiteral("CheckBox9_Checked"), QStringLiteral("True")},
            {QStringLiteral("CheckBox11_Checked"), QStringLiteral("False")},
            {QStringLiteral("CheckBox15_Checked"), QStringLiteral("True")},
            {QStringLiteral("CheckBox16_Checked"), QStringLiteral("True")},
            {QStringLiteral("CheckBox17_Checked"), QStringLiteral("True")},
            {QStringLiteral("FilenameEdit1_FileName"), folder->places().defaultStockTablePath()},
            {QStringLiteral("RxSpinEdit1_Value"), QStringLiteral("60")},
            {QStringLiteral("RxSpinEdit2_Value"), QStringLiteral("5")},
            {QStringLiteral("RxSpinEdit3_Value"), QStringLiteral("60")},
            {QStringLiteral("Line0"), QStringLiteral("'object TForm1'")},
            {QStringLiteral("Line1"), QStringLiteral("'  object PageControl1'")},
        };
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(storedValue(it.key()), it.value());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

    // Letter case does not matter in a stored check box, and a word other than true counts as
    // unchecked rather than as an error or as the default.
    void storedCheckBoxesActAsClicks_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("zeroFilterOn");
        QTest::newRow("True") << QByteArray("True") << true;
        QTest::newRow("small letters") << QByteArray("true") << true;
        QTest::newRow("another word") << QByteArray("yes") << false;
        QTest::newRow("False") << QByteArray("FALSE") << false;
    }
    void storedCheckBoxesActAsClicks()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, zeroFilterOn);
        // The two records differ in the quantity, 2 and 0, so the row count alone shows whether
        // the zero filter was applied: one row with it, two without.
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Туфли"), 0, 100);
        folder->writeSettings("[TForm1]\r\nCheckBox1_Checked=" + value
                              + "\r\nCheckBox16_Checked=False\r\nCheckBox2_Checked=false\r\n");
        startWindow();
        QCOMPARE(window->stockList()->zeroCheckBox()->isChecked(), zeroFilterOn);
        QCOMPARE(window->stockLists().list.rowCount(), zeroFilterOn ? 1 : 2);
        // The display options of the stock list took effect as if clicked.
        QCOMPARE(stockGrid()->footerRowCount(), 0);
        // A display option reaches the grid of pending invoices as well as the stock grid, so both
        // footers have to be gone.
        QCOMPARE(window->pendingInvoice()->pendingGrid()->footerRowCount(), 0);
        QVERIFY(!stockGrid()->isColumnVisible(QStringLiteral("Podgroup")));
    }

    // A number outside 1 to 730 is moved to the nearer end, so 5000 gives 730 and -3 gives 1. Text
    // that is no number, and an empty value, leave the default of 60.
    void storedDayCounts_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("stockAge");
        QTest::newRow("90") << QByteArray("90") << 90;
        QTest::newRow("no number") << QByteArray("девяносто") << 60;
        QTest::newRow("beyond the range") << QByteArray("5000") << 730;
        QTest::newRow("under the range") << QByteArray("-3") << 1;
        QTest::newRow("empty") << QByteArray("") << 60;
    }
    void storedDayCounts()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, stockAge);
        // The lines end in a bare line feed here and in carriage return and line feed in other
        // tests; both have to be read.
        folder->writeSettings("[TForm1]\nRxSpinEdit3_Value=" + value + "\nRxSpinEdit1_Value=30\nCheckBox15_Checked=False\n");
        startWindow();
        const RetentionSettings retention = window->retentionSettings();
        QCOMPARE(retention.stockAge, stockAge);
        QCOMPARE(retention.invoiceAge, 30);
        QVERIFY(!retention.invoicesOn);
        // No key for this switch is in the file, so it keeps its default, which is on. A missing
        // key does not count as False.
        QVERIFY(retention.stockOn);
        // A purge turned off is stored off.
        QVERIFY(window->close());
        QCOMPARE(storedValue(QStringLiteral("CheckBox15_Checked")), QStringLiteral("False"));
        // The value in force is written back, not the text that was read: a stored 5000 becomes
        // 730 and an empty value becomes 60.
        QCOMPARE(storedValue(QStringLiteral("RxSpinEdit3_Value")), QString::number(stockAge));
    }

    void widenedColumnAndPanelSurviveARestart()
    {
        folder->addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 100);
        startWindow();
        dragColumnWidth(stockGrid(), QStringLiteral("Grup"), 305);
        auto *splitter = window->findChild<QSplitter *>(QStringLiteral("RxSplitter1"));
        const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
        // The new sizes add up to the old total, because QSplitter shares out any difference among
        // its panes and the right panel would then miss 500. The check that follows proves the
        // width before the restart, so a later failure points to saving or restoring.
        splitter->setSizes({total - 500, 500});
        QCOMPARE(rightPanel()->width(), 500);
        closeAndStartAgain();
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Grup")), 305);
        // A column that was not dragged keeps its 94, so restoring one width must not shift the
        // others.
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Name")), 94);
        QCOMPARE(rightPanel()->width(), 500);
    }

    void widthsGoByFieldName()
    {
        // The block of an earlier layout of the stock grid: a column it no longer has, then its
        // columns in another order.
        const QByteArray block = "Line0='object TForm1'\nLine1='  object PageControl1'\nLine2='    object TabSheet1'\n"
                                 "Line3='      object SecretPanel2'\nLine4='        object DBGridEh1'\n"
                                 "Line5='          Columns.Gone.Width = 400'\nLine6='          Columns.Kol.Width = 123'\n"
                                 "Line7='          Columns.name.Width = 77'\nLine8='        end'\nLine9='      end'\n"
                                 "Line10='    end'\nLine11='  end'\nLine12='end'\n";
        // Kol takes 123 although it stands at another place in the grid, and Columns.name sets
        // Name to 77, so letter case is ignored. Gone matches no column and is passed over without
        // disturbing the entries after it. Grup is not mentioned and keeps its 181.
        folder->writeSettings("[TForm1]\n" + block);
        startWindow();
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Kol")), 123);
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Name")), 77);
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Grup")), 181);
    }

    void blockThatCannotBeReadChangesNothing()
    {
        folder->writeSettings("[TForm1]\nLine0='object TForm1'\nLine1='  object PageControl1'\nLine2='    object TabSheet1'\n"
                              "Line3='      object SecretPanel1'\nLine4='        Width = 250'\nLine5='        Height = 3'\n"
                              "Line6='      end'\nLine7='    end'\nLine8='  end'\nLine9='end'\n");
        startWindow();
        QVERIFY(boxes.shown.isEmpty());
        // The block is dropped whole. Even its Width of 250, which comes before the other
        // property, must not reach the panel, so the panel keeps its 411 and no box is shown.
        QCOMPARE(rightPanel()->width(), 411);
    }

    void shorterBlockLeavesNoLineOfTheLongerOne()
    {
        QByteArray settings = "[TForm1]\n";
        // The old block runs from Line0 to Line299. If a save only overwrote the lines it needs,
        // the fillers above the new end would stay and a later start would read them as part of
        // the layout.
        for (int number = 0; number < 300; ++number)
            settings += "Line" + QByteArray::number(number) + "='  filler'\n";
        settings += "Other=kept\n";
        folder->writeSettings(settings);
        startWindow();
        QVERIFY(window->close());
        verifyOneRunOfLines(300);
        // The helper's failed check does not end this test by itself, so it is left here.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(storedValue(QStringLiteral("Other")), QStringLiteral("kept"));
    }

    void storedPathMissingAtStartIsShownAndKept()
    {
        folder->writeSettings("[TForm1]\r\nFilenameEdit1_InitialDir=/mnt/absent/\r\n"
                              "FilenameEdit1_FileName=/mnt/absent/ZarvoBase.DB\r\n");
        startWindow();
        // The program falls back to its own data folder for this run, while the picker goes on
        // showing the stored path. The two must stay apart: if the fallback reached the picker,
        // the close would overwrite the user's choice.
        QCOMPARE(window->places().databaseFolder(), folder->places().dataFolder());
        FilenameEdit *picker = settings()->databasePicker();
        QCOMPARE(picker->fileName(), QStringLiteral("/mnt/absent/ZarvoBase.DB"));
        QCOMPARE(picker->initialDir(), QStringLiteral("/mnt/absent/"));
        QCOMPARE(picker->field()->text(), QStringLiteral("/mnt/absent/ZarvoBase.DB"));
        QVERIFY(window->close());
        QCOMPARE(storedValue(QStringLiteral("FilenameEdit1_FileName")), QStringLiteral("/mnt/absent/ZarvoBase.DB"));
        QCOMPARE(storedValue(QStringLiteral("FilenameEdit1_InitialDir")), QStringLiteral("/mnt/absent/"));
    }

    void emptyStoredFolderIsNoStoredLocation()
    {
        // Started from another folder that holds tables of its own, with a stored file but no
        // stored folder: the tables and the backup are both the program folder's.
        const QString shared = sharedFolder(QStringLiteral("Общая"));
        const QString working = sharedFolder(QStringLiteral("Рабочая"));
        QVERIFY(!shared.isEmpty() && !working.isEmpty());
        const QString startedIn = QDir::currentPath();
        // An empty folder used as a path would mean the current directory. That directory holds
        // tables of its own here, so such a mistake would open the record named Рабочая instead of
        // Своя.
        QVERIFY(QDir::setCurrent(working));
        // The guard also runs when a failed check returns early, so later tests do not start in a
        // folder that belongs to this one.
        const auto back = qScopeGuard([&startedIn] { QDir::setCurrent(startedIn); });
        // The leading three bytes are the UTF-8 byte order mark, and the path is written in UTF-8
        // to match.
        folder->writeSettings("\xEF\xBB\xBF[TForm1]\r\nFilenameEdit1_InitialDir=\r\nFilenameEdit1_FileName=" + shared.toUtf8()
                              + "/ZarvoBase.DB\r\n");
        // Added before the start, because the backup checked below has to contain this record
        // already.
        folder->addStock(QStringLiteral("Своя"), QStringLiteral("папка"), 1, 1);
        startWindow();
        QCOMPARE(window->places().databaseFolder(), folder->places().dataFolder());
        QCOMPARE(window->places().stockTablePath(), folder->places().defaultStockTablePath());
        QCOMPARE(window->stockLists().list.rowCount(), 1);
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Своя"));
        // One copy is expected after the start, and its record must be the program folder's. The
        // copy is opened by a path relative to the data folder, as sharedFolder() does.
        const QStringList copies = QDir(folder->places().backupFolder()).entryList({QStringLiteral("*.DB")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(folder->scalar(QStringLiteral("../Recoil/") + copies.first(), QStringLiteral("SELECT Name FROM ZarvoBase")),
                 QVariant(QStringLiteral("Своя")));
        // The stored location shows in the picker and is kept, as a stored file that is missing is.
        QCOMPARE(settings()->databasePicker()->fileName(), shared + QStringLiteral("/ZarvoBase.DB"));
        QVERIFY(window->close());
        QCOMPARE(storedValue(QStringLiteral("FilenameEdit1_InitialDir")), QString());
        QCOMPARE(storedValue(QStringLiteral("FilenameEdit1_FileName")), shared + QStringLiteral("/ZarvoBase.DB"));
    }

    void droppedFileInAnotherFolderIsTheDatabaseAtTheNextStart()
    {
        const QString shared = folder->path() + QStringLiteral("/Общая папка");
        QVERIFY(QDir().mkpath(shared));
        // The copies are made before the first start, while the stock table is still without
        // records. The one record added next therefore exists only in the shared folder.
        for (const char *table : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"})
            QVERIFY(QFile::copy(folder->dataFile(QString::fromLatin1(table)), shared + QLatin1Char('/') + QLatin1String(table)));
        folder->exec(QStringLiteral("../Общая папка/ZarvoBase.DB"),
                     QStringLiteral("INSERT INTO ZarvoBase (Name, Grup, Kol, Price) VALUES ('Общая', 'папка', 1, 1)"));
        startWindow();
        window->pageControl()->setCurrentIndex(3);
        FilenameEdit *picker = settings()->databasePicker();
        dropOntoPicker(shared + QStringLiteral("/ZarvoBase.DB"));
        QCOMPARE(picker->fileName(), shared + QStringLiteral("/ZarvoBase.DB"));
        // The drop sets the folder as well as the file. Both are needed at the next start, since a
        // stored file without a stored folder is no location.
        QCOMPARE(picker->initialDir(), shared + QLatin1Char('/'));
        // A path with a blank is shown in quotes.
        QCOMPARE(picker->field()->text(), QLatin1Char('"') + shared + QStringLiteral("/ZarvoBase.DB\""));
        // Nothing changes for this run.
        QCOMPARE(window->stockLists().list.rowCount(), 0);

        QVERIFY(window->close());
        QFile file(settingsPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each character of this path exists in windows-1251, so the file is expected in that code
        // page. If it were saved as UTF-8, the decoded text would not contain the path.
        QStringDecoder windows1251("windows-1251");
        const QString text = windows1251.decode(file.readAll());
        QVERIFY(text.contains(QStringLiteral("FilenameEdit1_FileName=") + shared + QStringLiteral("/ZarvoBase.DB\r\n")));
        window.reset();
        startWindow();
        QCOMPARE(window->places().databaseFolder(), shared + QLatin1Char('/'));
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Общая"));
    }

    void pathOutsideWindows1251ReadFromUtf8SurvivesEveryRestart()
    {
        const QString shared = sharedFolder(QStringLiteral("Müller"));
        QVERIFY(!shared.isEmpty());
        // The first section is not the program's own, and its Greek value lies outside
        // windows-1251. It has to come through each save unchanged along with the path.
        folder->writeSettings("\xEF\xBB\xBF[Прочее]\r\nGrüße=Ελλάδα\r\n[TForm1]\r\nFilenameEdit1_InitialDir=" + shared.toUtf8()
                              + "/\r\nFilenameEdit1_FileName=" + shared.toUtf8() + "/ZarvoBase.DB\r\n");
        startWindow();
        // The first round saves what was read from the file written by hand, the second what was
        // read from the program's own file. An encoding lost in the first save would show in the
        // second round.
        for (int start = 1; start <= 2; ++start) {
            QCOMPARE(window->places().databaseFolder(), shared + QLatin1Char('/'));
            QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Müller"));
            closeAndStartAgain();
            const QByteArray bytes = storedBytes();
            QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
            // Byte 1A is the substitute character a converter can leave for a letter the code page
            // lacks, so finding it would mean that text was lost.
            QVERIFY2(!bytes.contains('\x1A'), bytes.left(200).constData());
            QCOMPARE(stored().readString(QStringLiteral("Прочее"), QStringLiteral("Grüße")), QStringLiteral("Ελλάδα"));
        }
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
    }

    void droppedPathOutsideWindows1251IsTakenAndKept()
    {
        const QString shared = sharedFolder(QStringLiteral("Ærø 東京"));
        QVERIFY(!shared.isEmpty());
        startWindow();
        window->pageControl()->setCurrentIndex(3);
        dropOntoPicker(shared + QStringLiteral("/ZarvoBase.DB"));
        QCOMPARE(settings()->databasePicker()->fileName(), shared + QStringLiteral("/ZarvoBase.DB"));
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        closeAndStartAgain();
        // The byte order mark shows that the file was saved as UTF-8, which the chosen path needs:
        // windows-1251 has neither Æ nor 東京.
        QVERIFY(storedBytes().startsWith("\xEF\xBB\xBF"));
        QCOMPARE(window->places().databaseFolder(), shared + QLatin1Char('/'));
        QCOMPARE(window->stockLists().list.text(QStringLiteral("Name")), QStringLiteral("Ærø 東京"));
    }

    void settingsFileTooLargeToReadIsNotCut()
    {
        // The user's keys, then far more than the program reads, then one more key of theirs.
        const QByteArray bytes =
            "[TForm1]\r\nRxSpinEdit3_Value=90\r\n;" + QByteArray(17 * 1024 * 1024, 'x') + "\r\nTheirs=kept\r\n";
        folder->writeSettings(bytes);
        startWindow();
        QCOMPARE(window->retentionSettings().stockAge, 90);
        // The new value differs from the stored 90, so a save that went through would change the
        // bytes compared below.
        settings()->stockAgeSpin()->setValue(100);
        QVERIFY(window->close());
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().startsWith(
                     QStringLiteral("Не удалось сохранить настройки в файл «%1».\nФайл больше 16 МБ").arg(settingsPath())),
                 qPrintable(boxes.errors().first()));
        // The shutdown went on: the purge ran and the record sets were closed.
        QVERIFY(!window->stockLists().list.isOpen());
        QVERIFY(storedBytes() == bytes);
        window.reset();
        QCOMPARE(boxes.errors().size(), 1); // no second box at destruction
    }

    void longLayoutBlockIsReadAndWrittenBackWhole()
    {
        // A block of 20,000 lines for the stock grid: columns it no longer has, then one it has.
        QByteArray settings = "[TForm1]\r\n";
        QStringList block{"object TForm1", "  object PageControl1", "    object TabSheet1", "      object SecretPanel2",
                          "        object DBGridEh1"};
        // Five lines are there already and six follow the loop, so it fills up to 19,994. The Kol
        // width becomes Line19994 and the last end Line19999, which puts the one useful entry near
        // the end, where a shortened read would miss it.
        while (block.size() < 20'000 - 6)
            block << QStringLiteral("          Columns.Gone%1.Width = 80").arg(block.size());
        block << QStringLiteral("          Columns.Kol.Width = 123") << "        end"
              << "      end"
              << "    end"
              << "  end"
              << "end";
        for (int number = 0; number < block.size(); ++number)
            settings += "Line" + QByteArray::number(number) + "='" + block.at(number).toLatin1() + "'\r\n";
        settings += "Other=kept\r\n";
        folder->writeSettings(settings);
        startWindow();
        QCOMPARE(stockGrid()->columnWidth(QStringLiteral("Kol")), 123);
        QVERIFY(window->close());
        // The columns that no longer exist are not written back, so the 20,000 lines shrink to
        // fewer than 200.
        verifyOneRunOfLines(200);
        if (QTest::currentTestFailed())
            return;
        // The strings come back without their quotes but with their leading blanks, so the match
        // includes the ten blanks of indentation.
        QVERIFY(stored()
                    .numberedStrings(QStringLiteral("TForm1"), QStringLiteral("Line"))
                    .contains(QStringLiteral("          Columns.Kol.Width = 123")));
        QCOMPARE(storedValue(QStringLiteral("Other")), QStringLiteral("kept"));
    }

    void browseDialogChoosesAStockTable()
    {
        TestProgramFolder other;
        startWindow();
        window->pageControl()->setCurrentIndex(3);
        FilenameEdit *picker = settings()->databasePicker();
        QStringList filters;
        QString suffix;
        // The timer has to be set before the click. The click does not return while the modal
        // dialog is open, and the timer fires inside the dialog's own event loop. The filters and
        // the suffix are copied out because the dialog is examined only there.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            filters = dialog->nameFilters();
            suffix = dialog->defaultSuffix();
            QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
            QCOMPARE(QDir(dialog->directory()).absolutePath(), folder->places().dataFolder());
            dialog->selectFile(other.places().defaultStockTablePath());
            // QFileDialog declares accept() protected, while in QDialog it is public. The call
            // goes through the base type and still runs the file dialog's version, because the
            // method is virtual.
            static_cast<QDialog *>(dialog)->accept();
        });
        QTest::mouseClick(picker->browseButton(), Qt::LeftButton);
        QCOMPARE(filters, QStringList{QStringLiteral("Файлы БД (*.DB) (ZarvoBase.DB)")});
        QCOMPARE(suffix, QStringLiteral("db"));
        QCOMPARE(picker->fileName(), other.places().defaultStockTablePath());
        QCOMPARE(picker->initialDir(), other.places().dataFolder() + QLatin1Char('/'));
    }

    void droppedFolderIsRefused()
    {
        startWindow();
        FilenameEdit *picker = settings()->databasePicker();
        const QString before = picker->fileName();
        QMimeData data;
        // A folder is a local path like a file, so the picker has to look at what the path is. The
        // refusal comes at the enter event, and no drop is sent.
        data.setUrls({QUrl::fromLocalFile(folder->path())});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picker, &enter);
        QVERIFY(!enter.isAccepted());
        QCOMPARE(picker->fileName(), before);
    }

    void readOnlySettingsFileIsReportedAndTheShutdownGoesOn()
    {
        folder->writeSettings("[TForm1]\nRxSpinEdit3_Value=90\n");
        const ReadOnlyFile readOnly(settingsPath());
        // Where the file stays writable, for instance because of the user's rights, the save would
        // succeed and the test would prove nothing, so it is skipped.
        if (!readOnly.isReadOnly())
            QSKIP("this file system cannot make a file read-only");
        startWindow();
        settings()->stockAgeSpin()->setValue(100);
        QVERIFY(window->close());
        QCOMPARE(boxes.errors().size(), 1);
        QVERIFY2(boxes.errors().first().contains(settingsPath()), qPrintable(boxes.errors().first()));
        QVERIFY(!window->stockLists().list.isOpen());
        // The 90 from before the start must still be there, not the 100 set in the window: a
        // failed save leaves the file as it was.
        QCOMPARE(storedValue(QStringLiteral("RxSpinEdit3_Value")), QStringLiteral("90"));
        window.reset();
        QCOMPARE(boxes.errors().size(), 1); // no second box at destruction
    }

    void damagedFileNeverStopsTheProgram_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray binary;
        // 131 is odd, so each run of 256 steps gives every byte value once, starting with 7, 138,
        // 13. The 8192 bytes hold 32 such runs, with zero bytes, line breaks and equals signs
        // among them.
        for (int i = 0; i < 8192; ++i)
            binary.append(char((i * 131 + 7) % 256));
        QTest::newRow("binary bytes") << binary;
        QTest::newRow("binary in the section") << ("[TForm1]\n" + binary);
        // The keys are well formed but stand under another form's name, so the 90 must not be
        // taken.
        QTest::newRow("another section only") << QByteArray("[TForm2]\nRxSpinEdit3_Value=90\nLine0='end'\n");
        QTest::newRow("nonsense values") << QByteArray("[TForm1]\nFormVersion=x\nShowCmd=77\nNormPos=a,b\nPixelsPerInch=\n"
                                                       "ActiveControl=Nothing\nCheckBox9_Checked=2\nRxSpinEdit2_Value=1e400\n"
                                                       "FilenameEdit1_FileName=\x01\x02\nLine0=\nUnknown=1\n");
    }
    void damagedFileNeverStopsTheProgram()
    {
        QFETCH(QByteArray, bytes);
        folder->writeSettings(bytes);
        startWindow();
        // All start-up steps must be done, and the settings and the window size must equal the
        // defaults, so a bad value is dropped without stopping the steps after it. The save then
        // replaces 1e400, which is too large for a double, with 5.
        QCOMPARE(window->startUpStepsDone(), 11);
        QCOMPARE(window->retentionSettings(), RetentionSettings());
        QCOMPARE(window->size(), QSize(1027, 650));
        QVERIFY(window->close());
        QVERIFY2(boxes.shown.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(storedValue(QStringLiteral("RxSpinEdit2_Value")), QStringLiteral("5"));
    }

    void placementIsRestoredWithItsGuards_data()
    {
        QTest::addColumn<QByteArray>("placement");
        QTest::addColumn<bool>("applied");
        // The four numbers are left, top, right and bottom, so 100,120,900,720 means a window of
        // 800x600 at 100,120.
        QTest::newRow("bare key") << QByteArray("NormPos=100,120,900,720\n") << true;
        QTest::newRow("key of another screen size only") << QByteArray("NormPos(1x1)=100,120,900,720\n") << false;
        QTest::newRow("other pixels per inch") << QByteArray("NormPos=100,120,900,720\nPixelsPerInch=7\n") << false;
        QTest::newRow("left not less than right") << QByteArray("NormPos=900,120,100,720\n") << false;
        QTest::newRow("off every screen") << QByteArray("NormPos=5000,5000,5800,5600\n") << false;
        // The width would be 2147483647 minus -2147483648, which is 4294967295 and does not fit a
        // 32-bit int. The guard must therefore not rely on a plain int subtraction, which would
        // overflow.
        QTest::newRow("width no whole number holds") << QByteArray("NormPos=-2147483648,120,2147483647,720\n") << false;
        QTest::newRow("height no whole number holds") << QByteArray("NormPos=100,-2147483648,900,2147483647\n") << false;
        QTest::newRow("both at the ends of the range")
            << QByteArray("NormPos=-2147483648,-2147483648,2147483647,2147483647\n") << false;
    }
    void placementIsRestoredWithItsGuards()
    {
        QFETCH(QByteArray, placement);
        QFETCH(bool, applied);
        folder->writeSettings("[TForm1]\n" + placement + "ActiveControl=DBGridEh1\n");
        startWindow();
        if (applied)
            QCOMPARE(window->geometry(), QRect(100, 120, 800, 600));
        else
            QCOMPARE(window->size(), QSize(1027, 650));
        // The focus is restored even when the placement is refused. It can arrive only after the
        // window has been activated, so the check waits for it instead of looking once.
        QTRY_VERIFY(stockGrid()->tableView()->hasFocus());
    }

    void positionUnderThePresentScreenSizeComesFirst()
    {
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        // The bare key comes first in the file and holds another position, so reading the first
        // match or falling back too early would give 1,1. The right result is 50,60,850,660, a
        // window of 800x600.
        folder->writeSettings(QStringLiteral("[TForm1]\nNormPos=1,1,500,500\nNormPos(%1x%2)=50,60,850,660\nShowCmd=3\n")
                                  .arg(screen.width())
                                  .arg(screen.height())
                                  .toLatin1());
        window = std::make_unique<MainWindow>(folder->places(), boxes, clock);
        window->show();
        // The window is maximized by ShowCmd=3, so geometry() would give the maximized size. The
        // normal geometry is what the file stores and what a later restore goes back to.
        QCOMPARE(window->normalGeometry(), QRect(50, 60, 800, 600));
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QVERIFY(window->close());
        QCOMPARE(storedValue(QStringLiteral("ShowCmd")), QStringLiteral("3"));
        // The save writes the present position under the bare key too, replacing the old
        // 1,1,500,500.
        QCOMPARE(storedValue(QStringLiteral("NormPos")), QStringLiteral("50,60,850,660"));
    }

    void destroyedWithoutClosingSavesAsVisible()
    {
        startWindow();
        settings()->stockOnBox()->setChecked(false);
        // Without a close the save happens during destruction, while the window still counts as
        // visible, hence 1 where a closed window stores 0. The changed check box and the layout
        // lines must be saved on this path too.
        window.reset();
        QCOMPARE(storedValue(QStringLiteral("Visible")), QStringLiteral("1"));
        QCOMPARE(storedValue(QStringLiteral("CheckBox17_Checked")), QStringLiteral("False"));
        QVERIFY(stored().contains(QStringLiteral("TForm1"), QStringLiteral("Line0")));
    }
};

// Supplies main() with an application object and runs the tests; the moc output is included
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(SettingsPersistenceTest)
#include "tst_settingspersistence.moc"
