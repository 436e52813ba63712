#pragma once

#include <QString>

#include <stdexcept>

// An error that ends the handler it happens in and reaches the user as its own message.
class Failure : public std::runtime_error {
public:
    // What a caller may do about it: most failures are told and done with; a write that met
    // another workstation's write at the same moment (on a server) may be tried again; a lost
    // connection to the server is made again by the next action; a read stopped because a newer
    // one superseded it is no failure of the tables at all.
    enum class Kind { Plain, Conflict, ConnectionLost, Interrupted };

    explicit Failure(const QString &message, Kind kind = Kind::Plain)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    const QString &message() const noexcept { return m_message; }
    Kind kind() const noexcept { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};

// A fixed message of a failure, with its cause on a line below when the cause is something else
// (a busy or read-only table file, say).
inline QString withCause(const QString &message, const QString &cause)
{
    if (cause.isEmpty() || cause == message)
        return message;
    return message + QLatin1Char('\n') + cause;
}
