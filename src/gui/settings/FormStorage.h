#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class IniFile;

// A property of a control of the window kept in the settings file. Its key is the control's
// name, an underscore and the property's name, as in "CheckBox9_Checked".
struct StoredProperty {
    enum class Form { Truth, Text, WholeNumber };
    QString control;        // the control's objectName
    QString name;           // the property's name in the key
    const char *qtProperty; // the Qt property read and written
    Form form;

    QString key() const { return control + QLatin1Char('_') + name; }
};

// The form storage of a window: its placement (state, normal rectangle), a list of control
// properties and the focused control, in one section of the settings file. The controls are found
// by name in the window; one that is not there is skipped.
class FormStorage {
public:
    FormStorage(QWidget &window, QString section, QList<StoredProperty> properties);

    // The main window's list: Checked of CheckBox1 to CheckBox17, InitialDir and FileName of
    // FilenameEdit1, Value of RxSpinEdit1 to RxSpinEdit3.
    static QList<StoredProperty> mainWindowProperties();

    // Applies what the file holds: the placement, each property in the list's order, the focus.
    // A value that is missing or cannot be read leaves its property as it is. A check box set to
    // another state acts as a click on it: the handlers of its toggling run.
    void restore(const IniFile &ini);
    bool hasRestored() const { return m_restored; }
    // Writes the placement, "Visible", the focused control and every property in the list's
    // order. Nothing is written unless the storage has restored before.
    void save(IniFile &ini, bool visible) const;

private:
    void restorePlacement(const IniFile &ini);
    void restoreProperty(const IniFile &ini, const StoredProperty &property);
    void restoreFocus(const IniFile &ini);
    // The name under which the focused control is found again; empty when there is none.
    QString focusedControlName() const;
    QString screenSuffix() const;
    int pixelsPerInch() const;

    QWidget &m_window;
    QString m_section;
    QList<StoredProperty> m_properties;
    bool m_restored = false;
};
