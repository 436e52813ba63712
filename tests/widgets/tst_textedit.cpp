/*
 * Drives the text editors as a user would, by keystrokes, paste and the drop-down list, and checks
 * what they take, refuse and report. A test sets a starting text from the program, acts on the
 * editor, then compares the text, the modified flag or the boxes recorded in the shared script.
 * That script is handed to the editors by pointer and emptied before a test begins, so counts of
 * boxes are counts within one test. Some results are polled for, because they may arrive through
 * the event loop after the action.
 */
#include "ScriptedMessageBoxes.h"
#include "TypeText.h"
#include "gui/widgets/GridRoles.h"
#include "gui/widgets/TextEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

class TextEditTest : public QObject {
    Q_OBJECT

    ScriptedMessageBoxes boxes;

private slots:
    // Qt Test calls this before each test function and each data row, so a box left by one row is
    // not counted in the next.
    void init() { boxes = ScriptedMessageBoxes(); }

    void refusesWhatTheTablesCannotHold_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("greek letter") << "Сапоги"
                                      << "λ"
                                      << "Знак «λ» нельзя сохранить в таблице: его нет в кодировке Windows-1251.";
        // The emoji takes two QChars in UTF-16, so the message must quote the pair, not half of
        // it.
        QTest::newRow("emoji") << "Сапоги"
                               << "😀"
                               << "Знак «😀» нельзя сохранить в таблице: его нет в кодировке Windows-1251.";
        // «ю» exists in Windows-1251, so only the length can refuse it: the text already has 255
        // characters.
        QTest::newRow("256th character") << QString(255, QChar(u'я')) << "ю"
                                         << "В поле помещается не более 255 знаков.";
    }
    void refusesWhatTheTablesCannotHold()
    {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TextEdit edit(&boxes);
        edit.setText(before);
        // False moves the cursor without selecting, so the typed text is added to the old one
        // rather than replacing it.
        edit.end(false);
        typeText(&edit, typed);
        QCOMPARE(edit.text(), before);
        QVERIFY(!edit.isModified());
        QTRY_COMPARE(boxes.shown.size(), 1);
        QCOMPARE(int(boxes.shown.first().kind), int(ScriptedMessageBoxes::Kind::Plain));
        QCOMPARE(boxes.shown.first().text, message);
        // Everything Windows-1251 has is taken, up to the 255th character.
        edit.setText(QString(254, QLatin1Char('a')));
        edit.end(false);
        // «№» lies outside ASCII but is in Windows-1251; 254 characters and this one make exactly
        // 255, the longest text taken.
        typeText(&edit, QStringLiteral("№"));
        QCOMPARE(edit.text().size(), 255);
        QVERIFY(edit.isModified());
        // Still the one box of the refusal above: accepted typing adds none.
        QCOMPARE(boxes.shown.size(), 1);
    }

    void pasteWithAForeignCharacterIsRefusedWhole()
    {
        TextEdit edit(&boxes);
        edit.setText(QStringLiteral("Обувь"));
        edit.end(false);
        QApplication::clipboard()->setText(QStringLiteral(" из Ελλάδα"));
        edit.paste();
        // Not even the storable « из » gets in, and the box names just the first foreign
        // character, the Greek «Ε».
        QCOMPARE(edit.text(), QStringLiteral("Обувь"));
        QTRY_COMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().text,
                 QStringLiteral("Знак «Ε» нельзя сохранить в таблице: его нет в кодировке Windows-1251."));
        // A text the program sets is not the user's doing: no box.
        edit.setText(QString(300, QLatin1Char('a')));
        // Lets a box queued for the event loop appear before the count is compared.
        QCoreApplication::processEvents();
        QCOMPARE(boxes.shown.size(), 1);
    }

    void dropDownListOffersTheColumnAndMarksThePickAsModified()
    {
        QStandardItemModel model(0, 2);
        model.setHeaderData(0, Qt::Horizontal, QStringLiteral("ID"), GridRoles::FieldNameRole);
        model.setHeaderData(1, Qt::Horizontal, QStringLiteral("Name"), GridRoles::FieldNameRole);
        for (const char *name : {"Обувь", "Одежда", "Сумки"})
            model.appendRow({new QStandardItem(QStringLiteral("1")), new QStandardItem(QString::fromUtf8(name))});
        ComboTextEdit edit(&boxes);
        // The header says "Name" and the list is asked for "name": the column is found regardless
        // of case.
        edit.setList(&model, QStringLiteral("name"));
        edit.setText(QStringLiteral("Шапки"));
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.dropDownAction()->trigger();
        QAbstractItemView *popup = edit.completer()->popup();
        QTRY_VERIFY(popup->isVisible());
        // «Шапки» matches none of the rows, yet all three are offered: the drop-down is not
        // filtered by the current text.
        QCOMPARE(popup->model()->rowCount(), 3);
        QCOMPARE(popup->model()->index(1, edit.completer()->completionColumn()).data().toString(), QStringLiteral("Одежда"));
        // The first Down reaches «Обувь», the second «Одежда», and Return picks it.
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(edit.text(), QStringLiteral("Одежда"));
        QTRY_VERIFY(edit.isModified());
        // Any text may still be typed; read-only shuts the list.
        edit.selectAll();
        typeText(&edit, QStringLiteral("Зонты"));
        QCOMPARE(edit.text(), QStringLiteral("Зонты"));
        edit.setReadOnly(true);
        QVERIFY(!edit.dropDownAction()->isEnabled());
        QVERIFY(boxes.shown.isEmpty());
    }

    // The list's model may go before the editor or with it, as the editor's own child; either
    // way the editor lets go of it cleanly (the sanitizer build checks that nothing is written
    // into an editor already being destroyed).
    void theListMayGoBeforeOrWithTheEditor()
    {
        auto withOwnList = std::make_unique<ComboTextEdit>(&boxes);
        // As a child, the model is deleted by the editor's QObject destructor, when the derived
        // parts of the editor are already gone; its destroyed signal comes that late.
        auto *own = new QStandardItemModel(0, 1, withOwnList.get());
        own->appendRow(new QStandardItem(QStringLiteral("Обувь")));
        withOwnList->setList(own, QStringLiteral("Name"));
        QSignalSpy gone(own, &QObject::destroyed);
        withOwnList.reset();
        QCOMPARE(gone.size(), 1);

        ComboTextEdit edit(&boxes);
        auto shared = std::make_unique<QStandardItemModel>(0, 1);
        shared->appendRow(new QStandardItem(QStringLiteral("Обувь")));
        edit.setList(shared.get(), QStringLiteral("Name"));
        // The opposite order: the editor outlives its model and must still take text and a request
        // for the list.
        shared.reset();
        edit.setText(QStringLiteral("Об"));
        edit.showList(); // a list that has gone shows nothing
        QCOMPARE(edit.text(), QStringLiteral("Об"));
    }
};

QTEST_MAIN(TextEditTest)
#include "tst_textedit.moc"
