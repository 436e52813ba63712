#pragma once

#include <QString>

#include <stdexcept>

// An error that ends the handler it happens in and reaches the user as its own message.
class Failure : public std::runtime_error {
public:
    explicit Failure(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A fixed message of a failure, with its cause on a line below when the cause is something else
// (a busy or read-only table file, say).
inline QString withCause(const QString &message, const QString &cause)
{
    if (cause.isEmpty() || cause == message)
        return message;
    return message + QLatin1Char('\n') + cause;
}
