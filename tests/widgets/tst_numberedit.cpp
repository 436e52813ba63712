/*
 * Drives the number editor with key presses, actions and direct calls, and checks its text, value
 * and modified flag together. Typed text stays as it is while the value read from it is rounded
 * and brought into the range, and the flag is set. A number given by setValue() is kept exactly
 * and clears the flag; setText() also clears it, but its value is limited like a typed one. The
 * calculator popup is tested through the editor, where its result counts as the user's entry, and
 * alone for its arithmetic.
 */
#include "TypeText.h"
#include "gui/widgets/Calculator.h"
#include "gui/widgets/CalculatorPopup.h"
#include "gui/widgets/NumberEdit.h"

#include <QAction>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class NumberEditTest : public QObject {
    Q_OBJECT

    static void typeInto(NumberEdit &edit, const QString &text)
    {
        // Typing replaces the selected text. Empty input needs the Delete key, because typing
        // nothing would leave the old number in place.
        edit.selectAll();
        if (text.isEmpty())
            QTest::keyClick(&edit, Qt::Key_Delete);
        else
            typeText(&edit, text);
    }

private slots:
    void typedNumberIsBroughtIntoRangeAndRounded_data()
    {
        QTest::addColumn<double>("minValue");
        QTest::addColumn<double>("maxValue");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("hasValue");
        QTest::addColumn<double>("value");
        QTest::newRow("inside the range") << 0.0 << 100.0 << 0 << "42" << true << 42.0;
        QTest::newRow("beyond the maximum counts as it") << 0.0 << 100.0 << 0 << "150" << true << 100.0;
        QTest::newRow("equal to the maximum") << 0.0 << 7.0 << 0 << "7" << true << 7.0;
        QTest::newRow("below the minimum counts as it") << 0.0 << 100.0 << 0 << "-5" << true << 0.0;
        // With a minimum and a maximum of 0 the range is off; otherwise every number typed would
        // become 0.
        QTest::newRow("equal bounds set no limit") << 0.0 << 0.0 << 0 << "123456789" << true << 123456789.0;
        QTest::newRow("equal bounds, negative") << 0.0 << 0.0 << 2 << "-7,5" << true << -7.5;
        QTest::newRow("no decimals rounds") << 0.0 << 1000000.0 << 0 << "2,6" << true << 3.0;
        // Rounding 2,5 to no decimals would give 3, which is over the maximum. The value ends at
        // the bound itself, although it has more decimals than the editor is set to.
        QTest::newRow("a bound with more decimals stays the bound") << 0.0 << 2.5 << 0 << "2,5" << true << 2.5;
        QTest::newRow("beyond such a bound counts as it") << 0.0 << 2.5 << 0 << "4" << true << 2.5;
        // 7.125 is exact in binary, so this is a true half, and it goes up to 7.13 rather than to
        // the even 7.12. The point is read as a decimal sign just like the comma.
        QTest::newRow("two decimals, point") << 0.0 << 0.0 << 2 << "7.125" << true << 7.13;
        QTest::newRow("two decimals, comma") << 0.0 << 0.0 << 2 << "19,99" << true << 19.99;
        QTest::newRow("blanks between groups") << 0.0 << 0.0 << 0 << "1 000" << true << 1000.0;
        // value() is 0 here as it is for a typed zero, so only hasValue() tells the two apart.
        QTest::newRow("empty text holds no number") << 0.0 << 100.0 << 0 << "" << false << 0.0;
        QTest::newRow("a lone sign holds no number") << 0.0 << 100.0 << 0 << "-" << false << 0.0;
    }
    void typedNumberIsBroughtIntoRangeAndRounded()
    {
        QFETCH(double, minValue);
        QFETCH(double, maxValue);
        QFETCH(int, decimals);
        QFETCH(QString, typed);
        QFETCH(bool, hasValue);
        QFETCH(double, value);
        NumberEdit edit;
        edit.setDecimalPlaces(decimals);
        edit.setMinValue(minValue);
        edit.setMaxValue(maxValue);
        // Gives the empty case something to delete and leaves the flag clear, so that the flag
        // checked at the end comes from the typing.
        edit.setValue(1.0);
        typeInto(edit, typed);
        QCOMPARE(edit.text(), typed); // the text stays as typed
        QCOMPARE(edit.hasValue(), hasValue);
        QCOMPARE(edit.value(), value);
        QVERIFY(edit.isModified());
    }

    void lettersAreNotTyped()
    {
        NumberEdit edit;
        typeInto(edit, QStringLiteral("1a2б"));
        // Refused letters do not end the entry: the digits on both sides of them join into 12.
        QCOMPARE(edit.text(), QStringLiteral("12"));
        QCOMPARE(edit.value(), 12.0);
    }

    void textOfNoFiniteNumberHoldsNone_data()
    {
        QTest::addColumn<QString>("text");
        for (const char *text : {"nan", "NaN", "inf", "-inf", "Infinity"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void textOfNoFiniteNumberHoldsNone()
    {
        QFETCH(QString, text);
        NumberEdit edit;
        // Set by program, since the keys for these letters would be refused. Qt's own conversion
        // reads "nan" and "inf" as numbers, so the editor has to turn them down itself.
        edit.setText(text);
        QVERIFY(!edit.hasValue());
        QCOMPARE(edit.value(), 0.0);
    }

    void valueSetByProgramIsKeptExactly()
    {
        NumberEdit edit;
        edit.setDecimalPlaces(0);
        edit.setMinValue(0);
        edit.setMaxValue(10);
        // Sets the flag by typing first, so that setValue() has something to clear.
        typeText(&edit, QStringLiteral("5"));
        QVERIFY(edit.isModified());
        edit.setValue(2.5);
        QCOMPARE(edit.value(), 2.5); // neither rounded to no decimals ...
        QVERIFY(!edit.isModified());
        edit.setValue(1e9);
        QCOMPARE(edit.value(), 1e9); // ... nor limited to the range
        // The separator between groups may be a plain or a no-break space, so both are removed
        // before comparing.
        QCOMPARE(QString(edit.text()).remove(QChar(0x00A0)).remove(QLatin1Char(' ')), QStringLiteral("1000000000"));

        NumberEdit price;
        price.setDecimalPlaces(2);
        price.setValue(1234.5);
        QCOMPARE(QString(price.text()).remove(QChar(0x00A0)).remove(QLatin1Char(' ')), QStringLiteral("1234,50"));
    }

    void textSetByProgramClearsModifiedAndGivesTheValue()
    {
        NumberEdit edit;
        edit.setMinValue(0);
        edit.setMaxValue(10);
        typeText(&edit, QStringLiteral("3"));
        QVERIFY(edit.isModified());
        edit.setText(QStringLiteral("25"));
        QVERIFY(!edit.isModified());
        // Unlike setValue(), text set by program goes through the range: 25 is over the maximum
        // and counts as 10.
        QCOMPARE(edit.value(), 10.0);
        // Setting the same value again still clears the flag.
        typeText(&edit, QStringLiteral("1"));
        edit.setValue(edit.value());
        QVERIFY(!edit.isModified());
    }

    void spinButtonsStepWithinTheRange()
    {
        NumberEdit edit;
        edit.setSpinButtons(true);
        edit.setMinValue(0);
        edit.setMaxValue(6);
        edit.setValue(5);
        edit.upAction()->trigger();
        QCOMPARE(edit.value(), 6.0);
        QVERIFY(edit.isModified());
        QTest::keyClick(&edit, Qt::Key_Up);
        // A step at the maximum changes nothing, so the two steps down that follow, one by key and
        // one by action, lead from 6 to 4.
        QCOMPARE(edit.value(), 6.0);
        QCOMPARE(edit.text(), QStringLiteral("6"));
        QTest::keyClick(&edit, Qt::Key_Down);
        edit.downAction()->trigger();
        QCOMPARE(edit.value(), 4.0);
    }

    void readOnlyRefusesEveryChange()
    {
        NumberEdit edit;
        edit.setSpinButtons(true);
        edit.setCalculatorButton(true);
        // Keeps the 50 entered below under the maximum, so that it is the read-only state that
        // refuses it and not the range.
        edit.setMaxValue(100);
        edit.setValue(5);
        edit.setReadOnly(true);
        QVERIFY(!edit.upAction()->isEnabled());
        QVERIFY(!edit.calculatorAction()->isEnabled());
        typeText(&edit, QStringLiteral("9"));
        QTest::keyClick(&edit, Qt::Key_Up);
        // These calls pass by the keyboard and the disabled actions, so the refusal must be in the
        // methods themselves.
        edit.stepBy(1);
        edit.enterValue(50);
        QCOMPARE(edit.value(), 5.0);
        QVERIFY(!edit.isModified());
        edit.setReadOnly(false);
        QVERIFY(edit.upAction()->isEnabled());
    }

    void exitSignalWhenFocusLeaves()
    {
        QWidget window;
        auto *first = new NumberEdit(&window);
        auto *second = new NumberEdit(&window);
        first->setCalculatorButton(true);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        // A widget gets the keyboard focus only in an active window, so the focus steps below
        // depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QSignalSpy exits(first, &NumberEdit::exited);
        // Opening the calculator does not leave the editor.
        first->showCalculator();
        QTRY_VERIFY(first->calculatorPopup()->isVisible());
        // The popup is open by now, and the move to it has not been counted as an exit.
        QCOMPARE(exits.count(), 0);
        QTest::keyClick(first->calculatorPopup(), Qt::Key_Escape);
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        second->setFocus();
        // One exit for the whole run: neither opening the calculator nor coming back from it has
        // added another.
        QTRY_COMPARE(exits.count(), 1);
    }

    void calculatorPutsItsResultIntoTheEditor()
    {
        NumberEdit price;
        price.setDecimalPlaces(2);
        price.setCalculatorButton(true);
        price.setValue(10);
        price.show();
        QVERIFY(QTest::qWaitForWindowExposed(&price));
        price.calculatorAction()->trigger();
        CalculatorPopup *popup = price.calculatorPopup();
        QTRY_VERIFY(popup->isVisible());
        // The popup starts from the editor's value in its short form, "10", and not from the text
        // with two decimals.
        QCOMPARE(popup->displayText(), QStringLiteral("10"));
        for (const char *key : {"*", "3", ",", "5"})
            popup->press(QString::fromLatin1(key));
        // Return does the work of "=" as well: it finishes 10 * 3,5, hands 35 to the editor and
        // closes the popup.
        QTest::keyClick(popup, Qt::Key_Return);
        QVERIFY(!popup->isVisible());
        QCOMPARE(price.value(), 35.0);
        QCOMPARE(price.text(), QStringLiteral("35,00"));
        // The result counts as the user's own change, where setValue() would have left the flag
        // clear.
        QVERIFY(price.isModified());
    }

    void calculatorArithmetic_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("display");
        // Operations are carried out as they come, without precedence: 2 + 3 = 5, then 5 * 4 = 20,
        // not 14.
        QTest::newRow("left to right") << "2+3*4="
                                       << "20";
        QTest::newRow("decimal comma") << "1,5*2="
                                       << "3";
        QTest::newRow("second operation replaces the first") << "8+-3="
                                                             << "5";
        QTest::newRow("division") << "1/4="
                                  << "0,25";
        QTest::newRow("division by zero") << "5/0="
                                          << "Ошибка";
        // After the error, C brings the calculator back to a state where 7 starts a new number.
        QTest::newRow("clear after an error") << "5/0=C7"
                                              << "7";
    }
    void calculatorArithmetic()
    {
        QFETCH(QString, keys);
        QFETCH(QString, display);
        CalculatorPopup popup;
        // The first digit pressed replaces this starting 0 instead of being added after it.
        popup.start(0);
        for (const QChar key : keys)
            popup.press(QString(key));
        QCOMPARE(popup.displayText(), display);
    }
};

QTEST_MAIN(NumberEditTest)
#include "tst_numberedit.moc"
