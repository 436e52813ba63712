/*
 * Opens the main window over a temporary program folder and examines it as assistive technology
 * would meet it. The first test walks the widgets and gathers those without a name; the others
 * query the accessible interfaces, for the window itself and for the tree under each grid. Each
 * test waits until the window is exposed, and the grid test also waits for the lists, because the
 * columns, filters and totals are read from what is shown.
 */
#include "AccessibleTree.h"
#include "FixedClock.h"
#include "ScriptedMessageBoxes.h"
#include "TestProgramFolder.h"
#include "WaitForLists.h"
#include "gui/app/MainWindow.h"
#include "gui/invoices/JournalArea.h"
#include "gui/invoices/PendingInvoicePanel.h"
#include "gui/stock/CurrentRecordPanel.h"
#include "gui/stock/StockListArea.h"
#include "gui/widgets/DataGrid.h"
#include "storage/TextForms.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Every control of the main window can be found and used by assistive technology: a button by
// its caption or, without one, by its hint; an editor by its own name or the label it is buddy of;
// a list by its name; every one of them reachable by the keyboard.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void everyControlIsNamedAndReachable()
    {
        TestProgramFolder folder;
        folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 1, 1);
        ScriptedMessageBoxes boxes;
        FixedClock clock;
        // Declared last, so the window is destroyed before the folder, the boxes and the clock it
        // was given.
        MainWindow window(folder.places(), boxes, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Buddies are collected up front, because the link runs from the label to its control and
        // cannot be asked of the control.
        QSet<const QWidget *> labelled;
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            if (label->buddy())
                labelled.insert(label->buddy());
        }
        // Faults are gathered instead of checked one at a time, so a single run reports every one
        // it finds.
        QStringList unnamed;
        const auto describe = [](const QWidget *widget) {
            return QStringLiteral("%1 (%2 in %3)")
                .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()),
                     widget->parentWidget() ? QString::fromLatin1(widget->parentWidget()->metaObject()->className()) : QString());
        };
        for (const QWidget *widget : window.findChildren<QWidget *>()) {
            // Popups and dialogs are windows of their own; Qt's inner parts are named by their owner.
            if (widget->window() != &window || widget->objectName().startsWith(QLatin1String("qt_")))
                continue;
            if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
                // The arrows and helpers inside composite controls belong to their owner, which has
                // keys for them (an editor's up/down and calculator).
                if (button->parentWidget()
                    && (qobject_cast<QComboBox *>(button->parentWidget()) || qobject_cast<QLineEdit *>(button->parentWidget())
                        || qobject_cast<QAbstractItemView *>(button->parentWidget())
                        || button->objectName().startsWith(QLatin1String("qt_"))))
                    continue;
                // A caption made up of spaces or a bare mnemonic mark counts as none. text()
                // returns a copy, so removing the mark leaves the button as it is.
                if (button->text().remove(QLatin1Char('&')).trimmed().isEmpty() && button->accessibleName().isEmpty())
                    unnamed << describe(widget);
                // Checked apart from the name, so one button can be listed twice, once for each
                // fault.
                if (button->focusPolicy() == Qt::NoFocus)
                    unnamed << describe(widget) + QStringLiteral(" cannot take the focus");
            } else if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)
                       || qobject_cast<const QAbstractSpinBox *>(widget)) {
                const QWidget *control = widget;
                // The line edit inside a combo box is named through the combo box.
                if (qobject_cast<const QComboBox *>(widget->parentWidget()))
                    control = widget->parentWidget();
                // The label may be the buddy of either the combo box or its inner line edit, so
                // both are looked up.
                if (control->accessibleName().isEmpty() && !labelled.contains(control) && !labelled.contains(widget))
                    unnamed << describe(widget);
            } else if (const auto *view = qobject_cast<const QAbstractItemView *>(widget)) {
                if (qobject_cast<QComboBox *>(view->parentWidget()) || !view->parentWidget()
                    || view->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QWidget *owner = view;
                // A view may take its name from a container around it, so the walk climbs to the
                // first named ancestor. It stops below the window, whose own name would otherwise
                // cover every list: a nameless view placed straight in the window ends with no
                // owner and is reported.
                while (owner && owner->accessibleName().isEmpty())
                    owner = owner->parentWidget() == &window ? nullptr : owner->parentWidget();
                if (!owner)
                    unnamed << describe(widget);
            } else if (const auto *tabs = qobject_cast<const QTabWidget *>(widget)) {
                if (tabs->accessibleName().isEmpty())
                    unnamed << describe(widget);
            }
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QLatin1Char('\n'))));
    }

    void theMainWindowIsAFrame()
    {
        TestProgramFolder folder;
        ScriptedMessageBoxes boxes;
        FixedClock clock;
        MainWindow window(folder.places(), boxes, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&window);
        QCOMPARE(frame->role(), QAccessible::Window);
        QCOMPARE(frame->text(QAccessible::Name), QStringLiteral("Zarvo"));
    }

    // A grid is read by its column captions; its filter cells and its totals are parts of it, and
    // a total is read with its value.
    void gridsReadAsTheyShow_data()
    {
        // Each row gives the object name of a grid, the captions its headers must include and the
        // exact list of its filter cells, in order.
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("filters");
        const QStringList stock{"Категория", "Наименование", "Раздел",      "Артикул", "Фирма",
                                "Страна",    "Кол-во",       "Цена за ед.", "Всего",   "Дата"};
        // The stock grid has ten captions but nine filters: "Всего" has none.
        QTest::newRow("stock list") << "DBGridEh1" << stock
                                    << QStringList{"Категория", "Наименование", "Раздел",      "Артикул", "Фирма",
                                                   "Страна",    "Кол-во",       "Цена за ед.", "Дата"};
        // The first nine captions are taken, which leaves out the date.
        QTest::newRow("pending invoice") << "DBGridEh7" << QStringList(stock.mid(0, 9))
                                         << QStringList{"Категория", "Раздел", "Фирма", "Страна"};
        QTest::newRow("journal") << "DBGridEh10" << QStringList{"Номер", "Отправитель", "Получатель", "На сумму", "Дата"}
                                 << QStringList{"Номер", "Отправитель", "Получатель", "На сумму", "Дата"};
    }
    void gridsReadAsTheyShow()
    {
        QFETCH(QString, grid);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, filters);
        TestProgramFolder folder;
        folder.addStock(QStringLiteral("Обувь"), QStringLiteral("Сапоги"), 2, 1500);
        ScriptedMessageBoxes boxes;
        FixedClock clock;
        MainWindow window(folder.places(), boxes, clock);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The lists have come from the background, as a user sees them once the figures are shown.
        waitForLists(window);
        auto *shown = window.findChild<DataGrid *>(grid);
        QVERIFY(shown);
        if (grid == QLatin1String("DBGridEh7")) {
            // The pending grid has columns once it shows a line.
            QTest::mouseClick(window.pendingInvoice()->receiptButton(), Qt::LeftButton);
            QTest::mouseClick(window.currentRecordPanel()->addLineButton(), Qt::LeftButton);
            // Stops the test here if the clicks added no line, before missing headers could be
            // blamed on the captions.
            QCOMPARE(shown->model()->rowCount(), 1);
        }

        QStringList headers;
        QStringList filterNames;
        QMap<QString, QString> totals;
        // One walk collects headers, filters and totals. A failed check inside the loop ends the
        // whole test, not just this step.
        for (const AccessibleNode &node : accessibleTreeUnder(shown)) {
            if (node.role == QAccessible::ColumnHeader && !node.name.isEmpty())
                headers << node.name;
            if (node.name.startsWith(QStringLiteral("Фильтр: "))) {
                filterNames << node.name;
                // The walk came down from the grid to this cell; this checks the way back up, from
                // the cell to the grid.
                QVERIFY2(accessibleParentsReach(node.object, shown), qPrintable(node.name));
            }
            // The name tells which column the total belongs to and the description carries its
            // value, hence a map from one to the other.
            if (node.name.startsWith(QStringLiteral("Итог: ")))
                totals.insert(node.name, node.description);
        }
        for (const QString &caption : captions)
            QVERIFY2(headers.contains(caption), qPrintable(headers.join(QLatin1Char(','))));
        // Database field names must not stand in for captions, which is what a reader would hear
        // if a column lost its title.
        for (const char *field : {"Name", "Grup", "Kol", "Summa", "Code", "Sender"})
            QVERIFY2(!headers.contains(QString::fromLatin1(field)), field);
        QStringList expectedFilters;
        for (const QString &caption : filters)
            expectedFilters << QStringLiteral("Фильтр: ") + caption;
        // Compared as whole lists, so an extra filter or a changed order fails too, while the
        // headers above may include more than the captions asked for.
        QCOMPARE(filterNames, expectedFilters);
        if (grid == QLatin1String("DBGridEh1")) {
            // The one stock record has 2 pieces at 1500, which makes 3000. A total that is absent
            // gives an empty string and fails the comparison.
            QCOMPARE(totals.value(QStringLiteral("Итог: Всего")), TextForms::money(3000));
            QCOMPARE(totals.value(QStringLiteral("Итог: Категория")), QStringLiteral("Итого:"));
        }
    }
};

// The moc include that follows is needed because the class with Q_OBJECT is declared in this
// source file.
QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
