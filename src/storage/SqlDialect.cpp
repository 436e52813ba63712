#include "storage/SqlDialect.h"

#include "storage/TextFunctions.h"

#include <QStringList>

namespace {

QString quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace

QString SqlDialect::quoteIdentifier(const QString &name) const
{
    return quoted(isServer() ? name.toLower() : name);
}

QString SqlDialect::canonicalField(const QString &name)
{
    static const QStringList fields{
        QStringLiteral("ID"),      QStringLiteral("Name"),   QStringLiteral("Grup"),     QStringLiteral("Podgroup"),
        QStringLiteral("Artikul"), QStringLiteral("Firma"),  QStringLiteral("Strana"),   QStringLiteral("Kol"),
        QStringLiteral("Price"),   QStringLiteral("Data"),   QStringLiteral("Summa"),    QStringLiteral("Code"),
        QStringLiteral("Chislo"),  QStringLiteral("Sender"), QStringLiteral("Recipien"), QStringLiteral("Sootv"),
    };
    for (const QString &field : fields) {
        if (field.compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return name;
}

QString SqlDialect::orderTerm(const QString &expression, bool text, bool descending) const
{
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (!isServer()) {
        // Texts compare by the collation of the connection, which orders them as their keys would.
        const QString collated =
            text ? expression + QStringLiteral(" COLLATE ") + QString::fromLatin1(TextFunctions::collationName) : expression;
        return collated + direction;
    }
    // SQLite puts no value first in an ascending order, the server last: the server is told.
    const QString nulls = descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    if (text && !m_textCollation.isEmpty())
        return expression + QStringLiteral(" COLLATE ") + quoted(m_textCollation) + direction + nulls;
    return expression + direction + nulls;
}

QString SqlDialect::storedOrderTerm(const QString &expression, bool text) const
{
    return expression + (text ? QStringLiteral(" COLLATE \"C\"") : QString()) + QStringLiteral(" ASC NULLS FIRST");
}

QString SqlDialect::containsCondition(const QString &text, const QString &part, bool ignoreCase) const
{
    if (!isServer()) {
        if (!ignoreCase)
            return QStringLiteral("instr(%1, %2) > 0").arg(text, part);
        return QStringLiteral("%1(%2, %3) = 1").arg(QString::fromLatin1(TextFunctions::containsName), text, part);
    }
    // The part is a bound value of no declared type: it is read as text.
    const QString boundPart = QStringLiteral("CAST(%1 AS VARCHAR)").arg(part);
    if (!ignoreCase)
        return QStringLiteral("POSITION(%1 IN %2) > 0").arg(boundPart, text);
    const QString collate = m_textCollation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + quoted(m_textCollation);
    // The part is folded once for the statement, not once for each row: the server plans a
    // prepared statement for any value, and would fold it anew row by row.
    return QStringLiteral("POSITION((SELECT LOWER(%1%3)) IN LOWER(CAST(%2 AS VARCHAR)%3)) > 0").arg(boundPart, text, collate);
}

QString SqlDialect::pageClause(const QString &limitParameter, const QString &offsetParameter)
{
    return QStringLiteral(" LIMIT %1 OFFSET %2").arg(limitParameter, offsetParameter);
}

QString SqlDialect::insertReturningKey(const QString &insert, const QString &keyField) const
{
    return isServer() ? insert + QStringLiteral(" RETURNING ") + keyField : insert;
}
