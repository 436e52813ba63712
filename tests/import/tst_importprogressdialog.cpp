/*
 * Drives the start-up import with a real progress dialog and checks what the user reads in it,
 * what the summary says, and that stopping it leaves the tables alone. Each test writes three
 * tables into a fresh program folder and calls offerWithDialog, which blocks in offerParadoxImport
 * until the import ends. A timer that fires while events are processed inside that call finds the
 * dialog and hands it to the test's callback once. The outcome comes back as the returned message,
 * the label kept in lastLabel and the message boxes recorded in boxes.
 */
#include "AccessibleTree.h"
#include "FixedClock.h"
#include "ParadoxFixture.h"
#include "ScriptedMessageBoxes.h"
#include "TestProgramFolder.h"
#include "gui/import/ImportProgressDialog.h"
#include "gui/import/StartUpImport.h"
#include "import/ParadoxTable.h"
#include "import/TableConversion.h"

#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <chrono>
#include <functional>
#include <memory>

using namespace ParadoxFixture;

// The progress dialog of an import at start-up, stopped by the user.
class ImportProgressDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgramFolder> folder;
    ScriptedMessageBoxes boxes;
    FixedClock clock;
    QWidget window;

    void writeTables() const
    {
        // Thirty stock records and two empty invoice tables, so the label can end in 30 for the
        // stock and in 0 for either invoice table.
        std::vector<Row> goods;
        for (int id = 1; id <= 30; ++id)
            goods.push_back(stock(id, QStringLiteral("Категория"), QStringLiteral("Товар %1").arg(id), 1.0, 2.0));
        write(folder->dataFile(QStringLiteral("ZarvoBase.DB")), stockFields(), goods);
        write(folder->dataFile(QStringLiteral("Invoice1.DB")), headerFields(), {});
        write(folder->dataFile(QStringLiteral("Invoice2.DB")), lineFields(), {});
    }

    // Runs the start-up's offer, told "Да", with the dialog shown at once; act is done to the
    // dialog as soon as it is on the screen. The failure's message, or empty.
    QString offerWithDialog(const std::function<void(QProgressDialog *)> &act)
    {
        boxes.answers = {true};
        QStringList seen;
        QTimer watcher;
        // An interval of zero fires whenever events are processed, so the dialog is caught
        // although offerParadoxImport does not return before the import is over.
        watcher.setInterval(0);
        connect(&watcher, &QTimer::timeout, this, [&] {
            auto *dialog = window.findChild<QProgressDialog *>(QStringLiteral("ImportProgress"));
            if (dialog && dialog->isVisible() && seen.isEmpty()) {
                // The label is saved before act runs, because act may close the dialog. Saving it
                // also makes seen non-empty, which keeps later ticks from acting a second time.
                seen << dialog->labelText();
                act(dialog);
            }
        });
        watcher.start();
        QString failure;
        try {
            offerParadoxImport(folder->places(), boxes, clock, &window, std::chrono::milliseconds(0));
        } catch (const Failure &error) {
            failure = error.message();
        }
        watcher.stop();
        // If the dialog was not seen, value(0) of the empty list gives an empty string, and the
        // pattern on the label then fails instead of the access.
        lastLabel = seen.value(0);
        return failure;
    }
    QString lastLabel;

private slots:
    void init()
    {
        folder = std::make_unique<TestProgramFolder>();
        boxes = ScriptedMessageBoxes();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    void cleanup() { folder.reset(); }

    void dialogNamesTheTableAndItsRows()
    {
        writeTables();
        QStringList named;
        QCOMPARE(offerWithDialog([&](QProgressDialog *dialog) {
                     // What a screen reader finds: the dialog, its bar and its button by their names.
                     for (const AccessibleNode &node : accessibleTreeUnder(dialog)) {
                         if (node.role == QAccessible::Dialog || node.role == QAccessible::ProgressBar
                             || node.role == QAccessible::PushButton)
                             named << node.name;
                     }
                 }),
                 QString());
        // The dialog shows whichever table is being converted when it appears.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^Таблица «(ZarvoBase|Invoice1|Invoice2)\\.DB» \\([123] из 3\\):\nзаписей \\d+ из (30|0)$"))
                     .match(lastLabel)
                     .hasMatch(),
                 qPrintable(lastLabel));
        QCOMPARE(named, (QStringList{QStringLiteral("Преобразование таблиц"), QStringLiteral("Ход преобразования"),
                                     QStringLiteral("Отмена")}));
        QVERIFY(!ParadoxTable::isParadoxTable(folder->dataFile(QStringLiteral("ZarvoBase.DB"))));
        // The dialog goes with the import.
        QVERIFY(!window.findChild<QProgressDialog *>(QStringLiteral("ImportProgress")));
    }

    void summaryCountsLinesWithoutInvoice()
    {
        // A line of an invoice the earlier program deleted is converted as it is, and counted.
        writeTables();
        // Replaces the empty table by one line, number 4 of invoice 12. Invoice1 has no headers,
        // so this is the one line counted as lacking its invoice.
        write(folder->dataFile(QStringLiteral("Invoice2.DB")), lineFields(),
              {line(4, 12, QStringLiteral("Категория"), QStringLiteral("Товар 1"), 1.0, 2.0)});
        QCOMPARE(offerWithDialog([](QProgressDialog *) {}), QString());
        // The question is box 0 and the summary box 1. The summary's 31 records are 30 of the
        // stock, no header and 1 line.
        QCOMPARE(boxes.shown.size(), 2);
        QCOMPARE(boxes.shown.at(1).kind, ScriptedMessageBoxes::Kind::Plain);
        QVERIFY2(boxes.shown.at(1).text.startsWith(QStringLiteral("Таблицы преобразованы: файлов 3, записей 31.\n"
                                                                  "Строк накладных без накладной: 1.")),
                 qPrintable(boxes.shown.at(1).text));
        QVERIFY(!ParadoxTable::isParadoxTable(folder->dataFile(QStringLiteral("Invoice2.DB"))));
    }

    void stopLeavesTheTables_data()
    {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("Отмена clicked") << false;
        QTest::newRow("Escape pressed") << true;
    }
    void stopLeavesTheTables()
    {
        QFETCH(bool, byKeyboard);
        writeTables();
        const QString failure = offerWithDialog([byKeyboard](QProgressDialog *dialog) {
            if (byKeyboard) {
                // The modal dialog is the active window, as it is on the screen.
                QApplication::setActiveWindow(dialog);
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("ImportCancel")), Qt::LeftButton);
        });
        QCOMPARE(failure, ImportCancelled().message());
        for (const char *file : {"ZarvoBase.DB", "Invoice1.DB", "Invoice2.DB"})
            QVERIFY(ParadoxTable::isParadoxTable(folder->dataFile(QString::fromLatin1(file))));
        // A folder of copies beside Data and Recoil would show that the import had gone on to
        // replace tables.
        QCOMPARE(QDir(folder->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), (QStringList{"Data", "Recoil"}));
        // writeTables accounts for three of the four files; a temporary file or a journal left
        // behind would raise the count.
        QCOMPARE(QDir(folder->path() + QStringLiteral("/Data")).entryList(QDir::Files).size(), 4);
    }
};

// Widgets need a full QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(ImportProgressDialogTest)
#include "tst_importprogressdialog.moc"
