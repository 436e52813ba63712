#include "storage/RecordSearch.h"

#include "storage/Database.h"

#include <QSqlQuery>

#include <limits>

namespace RecordSearch {

int firstRow(const Database &database, const RecordStatement &statement, const QList<Filter> &anyOf, int from)
{
    QStringList alternatives;
    RecordStatement::Bindings extra;
    for (int i = 0; i < anyOf.size(); ++i) {
        if (anyOf.at(i).isEmpty())
            continue;
        const QString prefix = QStringLiteral("zs%1_").arg(i);
        alternatives << QLatin1Char('(') + statement.conditionsText(anyOf.at(i), prefix) + QLatin1Char(')');
    }
    if (alternatives.isEmpty())
        return -1;
    // The rows from `from` on, as the pages read them, each with a flag: 1 where the row matches.
    // They are selected whole, as the pages are, so that the engine reads them in the same way and
    // order (asked for a few columns only, it might read them from an index in that index's order).
    const QString shown = QStringLiteral("SELECT *, CASE WHEN ") + alternatives.join(QStringLiteral(" OR "))
                          + QStringLiteral(" THEN 1 ELSE 0 END AS zarvo_hit FROM (") + statement.text()
                          + QStringLiteral(") AS zarvo_rows") + statement.whereClause() + statement.orderClause()
                          + RecordStatement::pageClause();
    const QString flags = QStringLiteral("SELECT zarvo_hit FROM (") + shown + QStringLiteral(") AS zarvo_flags");
    for (int i = 0; i < anyOf.size(); ++i)
        RecordStatement::bindConditions(extra, anyOf.at(i), QStringLiteral("zs%1_").arg(i), flags);
    extra << RecordStatement::pageValues(std::numeric_limits<int>::max(), from);
    // Whether any row matches is asked first: the engine answers that without handing over a row
    // for every one that does not, which is all a search for a text that is not there costs.
    bool any = false;
    statement.select(database,
                     QStringLiteral("SELECT 1 FROM (") + shown + QStringLiteral(") AS zarvo_flags WHERE zarvo_hit = 1")
                         + SqlDialect::pageClause(QStringLiteral("1"), QStringLiteral("0")),
                     extra, [&any](QSqlQuery &query) { any = query.next(); });
    if (!any)
        return -1;
    int found = -1;
    statement.select(database, flags, extra, [&found, from](QSqlQuery &query) {
        for (int row = from; query.next(); ++row) {
            if (query.value(0).toInt() == 1) {
                found = row;
                return;
            }
        }
    });
    return found;
}

} // namespace RecordSearch
