#pragma once

#include <QLineEdit>

#include <optional>

class CalculatorPopup;
class QAction;

// A number editor. Its value is a double that follows the text as the user types: the typed number
// is rounded to the decimal places and brought into the range MinValue to MaxValue when the two
// differ (a number beyond a bound counts as that bound; equal bounds set no limit), while the text
// stays as typed. A value set by the program with setValue() is kept exactly, with no range check and no
// rounding, and shown with the decimal places. The modified flag (QLineEdit's own) is set by the
// user's changes (typing, the up and down buttons, the calculator) and cleared whenever the program
// sets the text or the value. Numbers are typed with a comma or a point as decimal separator.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);
    ~NumberEdit() override;

    void setDecimalPlaces(int places);
    int decimalPlaces() const { return m_decimals; }
    // Shows the currency sign after the number.
    void setCurrency(bool on);
    bool isCurrency() const { return m_currency; }
    // Up and down buttons (and the Up and Down keys) that step the value by one.
    void setSpinButtons(bool on);
    // A drop-down button (and Alt+Down, F4) that opens a small calculator.
    void setCalculatorButton(bool on);

    void setMinValue(double value) { m_minValue = value; }
    double minValue() const { return m_minValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double maxValue() const { return m_maxValue; }

    // The value; 0 when the text holds no number.
    double value() const { return m_value.value_or(0.0); }
    // Whether the text holds a number (an empty editor holds none).
    bool hasValue() const { return m_value.has_value(); }
    // Sets the value by program: kept unchanged, shown with the decimal places, modified flag cleared.
    void setValue(double value);
    // The text set by the program (QLineEdit::setText) gives the value by the same rule as typing.

    // The rule for a typed number: rounded, then brought into the range when the bounds differ.
    static double fitTyped(double typed, double minValue, double maxValue, int decimals);
    static double roundTo(double value, int decimals);
    // The text the editor shows for a value.
    QString format(double value) const;

    QAction *upAction() const { return m_up; }
    QAction *downAction() const { return m_down; }
    QAction *calculatorAction() const { return m_calculator; }
    CalculatorPopup *calculatorPopup() const { return m_popup; }

public slots:
    // Steps the value as the user would with the up and down buttons.
    void stepBy(int steps);
    void showCalculator();
    // Puts a number into the editor as the user's input (from the calculator).
    void enterValue(double value);

signals:
    void valueChanged(double value);
    // The editor lost the keyboard focus to another control (not to its own calculator).
    void exited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followText();
    void updateActions();
    QString currencySign() const;

    int m_decimals = 0;
    bool m_currency = false;
    double m_minValue = 0.0;
    double m_maxValue = 0.0;
    std::optional<double> m_value = 0.0;
    bool m_settingValue = false;

    QAction *m_up = nullptr;
    QAction *m_down = nullptr;
    QAction *m_calculator = nullptr;
    CalculatorPopup *m_popup = nullptr;
};
