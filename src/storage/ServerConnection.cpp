#include "storage/ServerConnection.h"

#include "storage/Failure.h"

#include <QMap>
#include <QObject>
#include <QStringList>

#include <libpq-fe.h>

#include <memory>

namespace {

// A value in the quotes of libpq's keyword='value' form.
QString quotedValue(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The server's name from the options given, with libpq's own defaults for what is left out.
QString nameOfServer(const QMap<QString, QString> &given)
{
    QString host = given.value(QStringLiteral("host"));
    if (host.isEmpty())
        host = given.value(QStringLiteral("hostaddr"));
    if (host.isEmpty() && given.contains(QStringLiteral("service")))
        return QObject::tr("служба %1").arg(given.value(QStringLiteral("service")));
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
    QString port = given.value(QStringLiteral("port"));
    if (port.isEmpty())
        port = qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
    return host + QLatin1Char(':') + port;
}

// A string that names a password, or a URI with a user's part (user:password@host).
bool mayHoldPassword(const QString &text)
{
    return text.contains(QLatin1String("password"), Qt::CaseInsensitive) || text.contains(QLatin1Char('@'));
}

} // namespace

ServerConnection ServerConnection::parse(const QString &text)
{
    const QByteArray bytes = text.trimmed().toUtf8();
    char *error = nullptr;
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption *)> options(PQconninfoParse(bytes.constData(), &error),
                                                                                  PQconninfoFree);
    if (!options) {
        // libpq's own words say where the string is wrong, quoting a piece of it: they are left out
        // where that piece may be a password.
        const QString cause = error && !mayHoldPassword(text) ? QString::fromUtf8(error).trimmed() : QString();
        PQfreemem(error);
        throw Failure(withCause(QObject::tr("Строка подключения к серверу базы данных записана неверно."), cause));
    }
    QMap<QString, QString> given;
    for (const PQconninfoOption *option = options.get(); option->keyword; ++option) {
        if (option->val)
            given.insert(QString::fromUtf8(option->keyword), QString::fromUtf8(option->val));
    }
    if (given.contains(QStringLiteral("password")))
        throw Failure(QObject::tr("Строка подключения к серверу базы данных содержит пароль. Пароль не хранится в "
                                  "настройках: уберите его из строки и запишите в файл паролей ~/.pgpass "
                                  "(или в файл служб pg_service.conf)."));
    QStringList pairs;
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        // The driver passes the options on with ';' taken for a separator.
        if (it.value().contains(QLatin1Char(';')))
            throw Failure(QObject::tr("Значение параметра %1 строки подключения не может содержать «;».").arg(it.key()));
        pairs << it.key() + QLatin1Char('=') + quotedValue(it.value());
    }
    ServerConnection connection;
    connection.m_text = text.trimmed();
    connection.m_options = pairs.join(QLatin1Char(' '));
    connection.m_serverName = nameOfServer(given);
    return connection;
}
