/*
 * Stores a window's placement, focus and chosen control properties in one section of an ini file
 * and brings them back. A list of StoredProperty entries drives both directions: each names a
 * control, its Qt property and the form of its text, and a control the window lacks is skipped.
 * restore() has to come before save(), which writes nothing while m_restored is unset; otherwise
 * the window's defaults would replace values never read. Positions are kept under two keys, one
 * carrying the screen's size.
 */
#include "gui/settings/FormStorage.h"

#include "settings/IniFile.h"
#include "settings/StoredValues.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QtNumeric>

#include <climits>
#include <utility>

namespace {

const QString minMaxKey = QStringLiteral("MinMaxPos");
const QString normalKey = QStringLiteral("NormPos");

// This windowing system keeps no minimized or maximized positions: the key says "none set".
const QList<int> noPositions{-1, -1, -1, -1};

// Gives the edges as left, top, right and bottom. QRect::right() is one less than left plus width,
// so the sum is used: left 100 and width 800 give 900, not 899, and restorePlacement() gets 800
// back by subtracting.
QList<int> rectangleNumbers(const QRect &rect)
{
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

} // namespace

FormStorage::FormStorage(QWidget &window, QString section, QList<StoredProperty> properties)
    : m_window(window), m_section(std::move(section)), m_properties(std::move(properties))
{
}

QList<StoredProperty> FormStorage::mainWindowProperties()
{
    // The names must equal the object names of the controls, since findChild() looks them up by
    // these texts.
    QList<StoredProperty> properties;
    for (int number = 1; number <= 17; ++number)
        properties.append(
            {QStringLiteral("CheckBox%1").arg(number), QStringLiteral("Checked"), "checked", StoredProperty::Form::Truth});
    // The folder and the name are restored one by one: FilenameEdit::setFileName() leaves the
    // folder alone, so the stored folder holds even when it is not the file's own.
    properties.append({QStringLiteral("FilenameEdit1"), QStringLiteral("InitialDir"), "initialDir", StoredProperty::Form::Text});
    properties.append({QStringLiteral("FilenameEdit1"), QStringLiteral("FileName"), "fileName", StoredProperty::Form::Text});
    for (int number = 1; number <= 3; ++number)
        properties.append(
            {QStringLiteral("RxSpinEdit%1").arg(number), QStringLiteral("Value"), "value", StoredProperty::Form::WholeNumber});
    return properties;
}

// A screen of 1920 by 1080 gives "(1920x1080)", so a position key reads "NormPos(1920x1080)".
// Without a screen the invalid size gives "(-1x-1)".
QString FormStorage::screenSuffix() const
{
    const QScreen *screen = m_window.screen();
    const QSize size = screen ? screen->geometry().size() : QSize();
    return QStringLiteral("(%1x%2)").arg(size.width()).arg(size.height());
}

int FormStorage::pixelsPerInch() const
{
    const QScreen *screen = m_window.screen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

void FormStorage::restore(const IniFile &ini)
{
    // Set before the version is tested, so save() also writes after a section with a negative
    // version was passed over.
    m_restored = true;
    int version = 0;
    StoredValues::readWholeNumber(ini.readString(m_section, QStringLiteral("FormVersion")), INT_MIN, INT_MAX, &version);
    if (version < 0)
        return; // values of a layout this program does not know
    restorePlacement(ini);
    for (const StoredProperty &property : std::as_const(m_properties))
        restoreProperty(ini, property);
    // Comes after the properties, because setting those may enable or show the control that is to
    // take the focus.
    restoreFocus(ini);
}

void FormStorage::restorePlacement(const IniFile &ini)
{
    // A position is taken under the present screen's size first, then under the bare key.
    bool positionRead = false;
    const auto position = [&](const QString &key) -> QString {
        for (const QString &name : {key + screenSuffix(), key}) {
            if (ini.contains(m_section, name)) {
                // Shared by both position keys: finding either is enough, and the later lookup
                // never resets it.
                positionRead = true;
                return ini.readString(m_section, name);
            }
        }
        return {};
    };
    position(minMaxKey); // kept only to say that a position was stored
    // The window's present rectangle is the fallback. The reads at 0 to 3 below need a list of at
    // least four numbers.
    const QList<int> normal = StoredValues::readNumbers(position(normalKey), rectangleNumbers(m_window.normalGeometry()));
    int storedPixelsPerInch = pixelsPerInch();
    StoredValues::readWholeNumber(ini.readString(m_section, QStringLiteral("PixelsPerInch")), INT_MIN, INT_MAX,
                                  &storedPixelsPerInch);
    const int left = normal.at(0), top = normal.at(1), right = normal.at(2), bottom = normal.at(3);
    // A rectangle whose width or height no whole number holds is no place of a window.
    int width = 0;
    int height = 0;
    // Stored edges can be any whole numbers: left -2000000000 and right 2000000000 lie 4000000000
    // apart, more than an int holds, so the rectangle is dropped instead of wrapping round.
    const bool measurable = !qSubOverflow(right, left, &width) && !qSubOverflow(bottom, top, &height);
    // A rectangle stored at another pixel density is not scaled but ignored. The width has to be
    // positive, while a height of zero or less is raised to 1: 100, 50, 900, 50 gives a window 800
    // wide and 1 high.
    if (positionRead && storedPixelsPerInch == pixelsPerInch() && measurable && width > 0) {
        const QRect stored(left, top, width, qMax(1, height));
        // A place on a screen no longer there (a monitor taken away) would open the window out of
        // sight: it keeps its default place instead.
        if (QGuiApplication::screenAt(stored.center()) != nullptr)
            m_window.setGeometry(stored);
    }

    int showCommand = 0;
    StoredValues::readWholeNumber(ini.readString(m_section, QStringLiteral("ShowCmd")), INT_MIN, INT_MAX, &showCommand);
    // save() writes 1, 2 or 3; reading takes 6 and 7 as minimized too. The state is set after the
    // geometry, so the stored rectangle is the place the window returns to when restored to
    // normal.
    switch (showCommand) {
    case 2:
    case 6:
    case 7: m_window.setWindowState(m_window.windowState() | Qt::WindowMinimized); break;
    case 3: m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized); break;
    default: break; // normal
    }
}

void FormStorage::restoreProperty(const IniFile &ini, const StoredProperty &property)
{
    QObject *control = m_window.findChild<QObject *>(property.control);
    // A missing key leaves the control as it is, unlike a key with an empty text, which is applied
    // to a text property.
    if (!control || !ini.contains(m_section, property.key()))
        return;
    const QString text = ini.readString(m_section, property.key());
    switch (property.form) {
    case StoredProperty::Form::Truth: {
        bool value = false;
        // A text that cannot be read as a truth value leaves the property untouched.
        if (StoredValues::readTruth(text, &value))
            control->setProperty(property.qtProperty, value);
        break;
    }
    // The property's own setter still decides: FilenameEdit does not apply a stored name with
    // control characters.
    case StoredProperty::Form::Text: control->setProperty(property.qtProperty, text); break;
    case StoredProperty::Form::WholeNumber: {
        int value = 0;
        if (StoredValues::readWholeNumber(text, INT_MIN, INT_MAX, &value))
            control->setProperty(property.qtProperty, value);
        break;
    }
    }
}

void FormStorage::restoreFocus(const IniFile &ini)
{
    const QString name = ini.readString(m_section, QStringLiteral("ActiveControl"));
    QWidget *control = name.isEmpty() ? nullptr : m_window.findChild<QWidget *>(name);
    if (!control)
        return;
    // The last proxy in the chain is the widget that really gets the focus, so it is the one to
    // test. For the path picker that is its field.
    QWidget *taker = control;
    while (taker->focusProxy())
        taker = taker->focusProxy();
    // isVisibleTo() asks whether the control would show once the window does, so the test also
    // works before the window is open. A control reached by click alone, or not at all, is
    // refused.
    if (taker->isEnabled() && taker->isVisibleTo(&m_window) && (taker->focusPolicy() & Qt::TabFocus))
        control->setFocus(Qt::OtherFocusReason);
}

QString FormStorage::focusedControlName() const
{
    // The focus may be in a part of a control (the view inside a grid, the editor inside a spin
    // box): the nearest control with a name of its own that no other control shares stands for it.
    for (const QWidget *widget = m_window.focusWidget(); widget && widget != &m_window; widget = widget->parentWidget()) {
        // Qt names its inner widgets with "qt_", so the search moves on from a spin box's editor
        // to the spin box itself. A shared name is no use, since restoreFocus() would find just
        // the first control bearing it.
        const QString name = widget->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && m_window.findChildren<QWidget *>(name).size() == 1)
            return name;
    }
    return {};
}

void FormStorage::save(IniFile &ini, bool visible) const
{
    // Without this a window closed before its restore would overwrite the stored values with its
    // defaults.
    if (!m_restored)
        return;
    const auto write = [&](const QString &key, const QString &value) { ini.setValue(m_section, key, value); };
    write(QStringLiteral("FormVersion"), QStringLiteral("0"));
    write(QStringLiteral("Flags"), QStringLiteral("0"));
    // Minimized is tested first, so a window that reports both states is stored as 2.
    const int showCommand = m_window.isMinimized() ? 2 : m_window.isMaximized() ? 3 : 1;
    write(QStringLiteral("ShowCmd"), QString::number(showCommand));
    write(QStringLiteral("PixelsPerInch"), QString::number(pixelsPerInch()));
    // The normal geometry is the rectangle outside the maximized or minimized state, so a
    // maximized window does not store the whole screen as its place.
    const QString normal = StoredValues::numbers(rectangleNumbers(m_window.normalGeometry()));
    // Each position goes under both keys: the one with the screen's size wins on that screen, and
    // the bare one serves a size with no entry yet.
    for (const auto &[key, value] : {std::pair{minMaxKey, StoredValues::numbers(noPositions)}, std::pair{normalKey, normal}}) {
        write(key + screenSuffix(), value);
        write(key, value);
    }
    write(QStringLiteral("Visible"), visible ? QStringLiteral("1") : QStringLiteral("0"));
    // With no name to give, the key is not written and an earlier control's name stays in the
    // section.
    if (const QString focused = focusedControlName(); !focused.isEmpty())
        write(QStringLiteral("ActiveControl"), focused);
    for (const StoredProperty &property : m_properties) {
        const QObject *control = m_window.findChild<QObject *>(property.control);
        if (!control)
            continue;
        const QVariant value = control->property(property.qtProperty);
        switch (property.form) {
        case StoredProperty::Form::Truth: write(property.key(), StoredValues::truth(value.toBool())); break;
        case StoredProperty::Form::Text: write(property.key(), StoredValues::text(value.toString())); break;
        // Reading as a double serves properties that hold an int as well as those that hold a
        // fraction.
        case StoredProperty::Form::WholeNumber: write(property.key(), StoredValues::number(value.toDouble())); break;
        }
    }
}
