/*
 * Keeps a double in step with the text of a line edit. Typed text goes through followText(), which
 * parses, rounds and bounds it, while setValue() raises m_settingValue around its text change so
 * that its value is stored exactly. The step buttons, the arrow keys and the calculator all end in
 * enterValue(), which replaces the text as a user's edit and so comes back through followText().
 * The currency sign is not part of the text: it is painted in a margin reserved for it.
 */
#include "gui/widgets/NumberEdit.h"

#include "gui/widgets/CalculatorPopup.h"
#include "storage/TextForms.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

#include <cmath>

namespace {
// Fixed whatever the system's locale is, so format() writes the same separators everywhere.
const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}
constexpr int maxNumberLength = 40;
} // namespace

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    // Digits with blanks between groups, a sign, and one comma or point.
    static const QRegularExpression form(QStringLiteral("[-+]?[0-9 \\x{00A0}\\x{202F}]*([.,][0-9]*)?"));
    // The form must also admit what format() writes, grouping blanks and comma included, because
    // enterValue() inserts that text under this validator. setText() is not held back by it.
    setValidator(new QRegularExpressionValidator(form, this));
    setMaxLength(maxNumberLength);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::followText);
    setValue(0.0);
}

NumberEdit::~NumberEdit() = default;

void NumberEdit::setDecimalPlaces(int places)
{
    // Takes effect from the next text or value change; the text already shown is not rewritten.
    m_decimals = std::max(0, places);
}

void NumberEdit::setCurrency(bool on)
{
    m_currency = on;
    // Room for a blank, the sign and two spare pixels; paintEvent() draws within this same margin.
    const int room = on ? fontMetrics().horizontalAdvance(QLatin1Char(' ') + currencySign()) + 2 : 0;
    setTextMargins(0, 0, room, 0);
    update();
}

QString NumberEdit::currencySign() const
{
    return russian().currencySymbol(QLocale::CurrencySymbol);
}

void NumberEdit::setSpinButtons(bool on)
{
    // The pair is created at the first switch-on and afterwards only shown or hidden, so m_up
    // alone tells whether both exist.
    if (on && !m_up) {
        m_down = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        m_down->setText(tr("Меньше"));
        m_down->setToolTip(tr("Меньше на единицу (клавиша Вниз)"));
        connect(m_down, &QAction::triggered, this, [this] { stepBy(-1); });
        m_up = addAction(style()->standardIcon(QStyle::SP_ArrowUp), QLineEdit::TrailingPosition);
        m_up->setText(tr("Больше"));
        m_up->setToolTip(tr("Больше на единицу (клавиша Вверх)"));
        connect(m_up, &QAction::triggered, this, [this] { stepBy(1); });
    }
    if (m_up) {
        m_up->setVisible(on);
        m_down->setVisible(on);
    }
    updateActions();
}

void NumberEdit::setCalculatorButton(bool on)
{
    if (on && !m_calculator) {
        m_calculator = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
        m_calculator->setText(tr("Калькулятор"));
        m_calculator->setToolTip(tr("Калькулятор (Alt+Вниз)"));
        connect(m_calculator, &QAction::triggered, this, &NumberEdit::showCalculator);
        m_popup = new CalculatorPopup(this);
        connect(m_popup, &CalculatorPopup::accepted, this, [this](double result) {
            // The popup is hidden and the focus is back here before the result goes in as the
            // user's input.
            m_popup->hide();
            setFocus(Qt::OtherFocusReason);
            enterValue(result);
        });
    }
    if (m_calculator)
        m_calculator->setVisible(on);
    updateActions();
}

double NumberEdit::roundTo(double value, int decimals)
{
    // Halves round away from zero: 2.5 with no decimals gives 3, and -2.5 gives -3. If scaling a
    // huge value overflows to infinity, the value is returned unrounded.
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    return std::isfinite(rounded) ? rounded : value;
}

double NumberEdit::fitTyped(double typed, double minValue, double maxValue, int decimals)
{
    // Rounded first, then brought into the range: the value never leaves the range, even when a
    // bound has more decimals than the editor (a stock of 2,5 in the quantity editor stays 2,5).
    const double value = roundTo(typed, decimals);
    // With bounds 0 and 10, a typed 12 becomes 10 and -3 becomes 0. While both bounds have their
    // initial 0, either number passes.
    if (maxValue != minValue) {
        if (value > maxValue)
            return maxValue;
        if (value < minValue)
            return minValue;
    }
    return value;
}

QString NumberEdit::format(double value) const
{
    const double shown = roundTo(value, m_decimals);
    // The comparison also catches negative zero: -0.3 with no decimals rounds to -0 and is shown
    // as 0.
    return russian().toString(shown == 0.0 ? 0.0 : shown, 'f', m_decimals);
}

void NumberEdit::setValue(double value)
{
    // Without the flag followText() would read the text back and lose digits: with two decimals
    // 1.239 is shown as 1,24 but stays 1.239 in m_value. textChanged goes out before m_value is
    // updated, valueChanged after it.
    m_settingValue = true;
    setText(format(value));
    m_settingValue = false;
    m_value = value;
    emit valueChanged(value);
}

void NumberEdit::followText()
{
    if (m_settingValue)
        return;
    double typed = 0.0;
    // The text itself is left alone: 150 typed against a range of 0 to 100 stays on the screen
    // while the value is 100. Text that is no number empties m_value, so value() gives 0 and
    // hasValue() false.
    if (TextForms::parseNumber(text(), &typed))
        m_value = fitTyped(typed, m_minValue, m_maxValue, m_decimals);
    else
        m_value.reset();
    emit valueChanged(value());
}

void NumberEdit::enterValue(double value)
{
    if (isReadOnly() || !isEnabled())
        return;
    // Entered like typing: through the undo history, setting the modified flag.
    selectAll();
    // The value is then read back from the inserted text, so a calculator result of 3.14159
    // becomes 3.14 with two decimals.
    insert(format(value));
}

void NumberEdit::stepBy(int steps)
{
    if (isReadOnly() || !isEnabled())
        return;
    // Counts from 0 when the text holds no number. A step up from 9.5 within 0 to 10 stops at 10.
    enterValue(fitTyped(value() + steps, m_minValue, m_maxValue, m_decimals));
}

void NumberEdit::showCalculator()
{
    if (!m_popup || isReadOnly() || !isEnabled())
        return;
    m_popup->start(value());
    m_popup->adjustSize();
    // Lines up the right edges just below the editor. The popup's width enters the sum, so
    // adjustSize() has to come first.
    m_popup->move(mapToGlobal(QPoint(width() - m_popup->width(), height())));
    m_popup->show();
    // focusOutEvent() recognises the calculator by this reason and does not emit exited().
    m_popup->setFocus(Qt::PopupFocusReason);
}

void NumberEdit::updateActions()
{
    const bool editable = !isReadOnly() && isEnabled();
    // A button that was never switched on has a null action.
    for (QAction *action : {m_up, m_down, m_calculator}) {
        if (action)
            action->setEnabled(editable);
    }
}

void NumberEdit::keyPressEvent(QKeyEvent *event)
{
    const bool spin = m_up && m_up->isVisible();
    // Alt+Down is kept apart from plain Down so that it never steps the value; without a visible
    // calculator button it goes on to QLineEdit.
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (m_calculator && m_calculator->isVisible() && (altDown || event->key() == Qt::Key_F4)) {
        showCalculator();
        event->accept();
        return;
    }
    if (spin && !altDown && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Opening the calculator or switching to another application does not leave the editor.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit exited();
}

void NumberEdit::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ReadOnlyChange || event->type() == QEvent::EnabledChange)
        updateActions();
    QLineEdit::changeEvent(event);
}

void NumberEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_currency)
        return;
    // The currency sign sits in the right text margin, left of the editor's buttons.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    int right = contents.right();
    // The leftmost visible button sets the limit: with contents ending at 200 and buttons at 180
    // and 160, right becomes 179 and then 159.
    for (const QToolButton *button : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)) {
        if (button->isVisible())
            right = std::min(right, button->x() - 1);
    }
    const int width = textMargins().right();
    QPainter painter(this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(right - width, contents.top(), width, contents.height()), Qt::AlignRight | Qt::AlignVCenter,
                     currencySign());
}
