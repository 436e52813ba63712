#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// The three kinds of message box of the program. Tests put a scripted version in its place.
class MessageBoxes {
public:
    enum class Buttons { OkCancel, YesNo };

    virtual ~MessageBoxes() = default;
    // A plain box with an OK button: input checks.
    virtual void inform(const QString &text) = 0;
    // An error box with the error sign and an OK button: failures.
    virtual void error(const QString &text) = 0;
    // A question; true for OK or Yes.
    virtual bool confirm(const QString &text, Buttons buttons) = 0;
};

// The real boxes, modal over a parent window.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void inform(const QString &text) override;
    void error(const QString &text) override;
    bool confirm(const QString &text, Buttons buttons) override;

private:
    QPointer<QWidget> m_parent;
};

// Runs a handler; an error it does not catch ends it and is shown in the error box with its own
// message. Returns whether the handler ran to its end.
bool runGuarded(MessageBoxes &boxes, const std::function<void()> &handler);
