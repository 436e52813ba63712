#pragma once

#include "gui/widgets/Calculator.h"

#include <QFrame>

class QLabel;

// The calculator that drops down under a number editor. Enter or "OK" puts the result into the
// editor, Escape closes it without a change. Digits, the comma or point, + - * /, = and Backspace
// work from the keyboard.
class CalculatorPopup : public QFrame {
    Q_OBJECT
public:
    explicit CalculatorPopup(QWidget *parent = nullptr);

    void start(double value);
    Calculator &calculator() { return m_calculator; }
    QString displayText() const;

    // Applies one key as a button press: "0"…"9", ",", "+", "-", "*", "/", "=", "C", "±", "←", "OK".
    void press(const QString &key);

signals:
    void accepted(double value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    Calculator m_calculator;
    QLabel *m_display;
};
