#pragma once

#include <QString>

// The arithmetic of the drop-down calculator of the price editor: a pocket calculator that works
// each operation out as the next one is pressed (2 + 3 × 4 = 20).
class Calculator {
public:
    explicit Calculator(double start = 0.0) { setValue(start); }

    void setValue(double value);
    void digit(int digit);    // 0 … 9
    void separator();         // the decimal comma
    void operation(QChar op); // + - * /
    void equals();
    void backspace();
    void clear();
    void negate();

    // What the display shows, in the Russian form with a comma.
    QString display() const;
    // The number on the display; pending operations are not applied.
    double displayedValue() const;
    // The result with any pending operation applied; the display shows it.
    double result();
    bool hasError() const { return m_error; }

private:
    void apply();

    QString m_entry;      // the number being typed, with a point; empty when none
    double m_shown = 0.0; // the number on the display when none is being typed
    double m_accumulator = 0.0;
    QChar m_pending; // the operation waiting for its second number
    bool m_error = false;
};
