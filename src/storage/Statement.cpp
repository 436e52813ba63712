/*
 * Keeps one prepared query and passes its runs and row reads through the checks of Database, so a
 * caller binds, runs, then steps on.
 */
#include "storage/Statement.h"

#include "storage/Database.h"
#include "storage/Values.h"

Statement::Statement(const Database &database, const QString &sql) : m_query(database.prepare(sql)) {}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    m_query.bindValue(QLatin1Char(':') + name, value);
    return *this;
}

Statement &Statement::bindWritten(const QString &name, const QString &text)
{
    Values::checkStoredText(text);
    return bind(name, text);
}

bool Statement::next()
{
    if (m_query.next())
        return true;
    Database::checkRowsRead(m_query);
    return false;
}

bool Statement::run()
{
    m_query.finish();
    Database::exec(m_query);
    // The first row is already taken here: looping on next() alone would skip it.
    return m_query.isSelect() && m_query.next();
}
