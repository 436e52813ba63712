/*
 * Turns the texts of five filter cells into one list of conditions on the journal's fields. An
 * empty cell adds no condition. A number, sum or date that cannot be read throws, so the caller
 * never gets a partial filter. The date check and the filter both strip the cell through dateText.
 */
#include "invoices/JournalFilter.h"

#include "storage/Failure.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QObject>
#include <QRegularExpression>

namespace JournalFilter {

QString dateText(const QString &cell)
{
    // The two-character operators are tried before their first characters: with < in front, "<=5"
    // would leave "=5".
    static const QRegularExpression leadingOperator(QStringLiteral("^\\s*(<>|<=|>=|=|<|>)"));
    QString text = cell;
    text.remove(leadingOperator);
    return text.trimmed();
}

bool isReadableDate(const QString &cell)
{
    const QString text = dateText(cell);
    return text.isEmpty() || TextForms::parseDateTime(text, nullptr);
}

Filter build(const Cells &cells)
{
    Filter filter;
    if (!cells.code.isEmpty()) {
        bool ok = false;
        // Blanks around the number are dropped, but a cell of blanks alone is not empty and
        // throws.
        const int code = cells.code.trimmed().toInt(&ok);
        if (!ok)
            throw Failure(QObject::tr("«%1» не является номером накладной.").arg(cells.code));
        filter << Condition{QStringLiteral("Code"), Condition::Op::Equal, code};
    }
    if (!cells.sender.isEmpty())
        filter << Condition{QStringLiteral("Sender"), Condition::Op::Equal, cells.sender};
    if (!cells.recipient.isEmpty())
        filter << Condition{QStringLiteral("Recipien"), Condition::Op::Equal, cells.recipient};
    if (!cells.total.isEmpty()) {
        double total = 0;
        if (!TextForms::parseNumber(cells.total, &total))
            throw Failure(QObject::tr("«%1» не является суммой.").arg(cells.total));
        filter << Condition{QStringLiteral("Summa"), Condition::Op::Equal, total};
    }
    if (!cells.date.trimmed().isEmpty()) {
        QDateTime from;
        if (!TextForms::parseDateTime(dateText(cells.date), &from))
            throw Failure(QObject::tr("«%1» не является датой.").arg(cells.date));
        // A start at midnight spans a day, so 5 March runs to 6 March 00:00, while 14:30:00 runs
        // to 14:30:01.
        const QDateTime to = from.time() == QTime(0, 0) ? from.addDays(1) : from.addSecs(1);
        // The bounds take the same stored form that a posting writes into Chislo.
        filter << Condition{QStringLiteral("Chislo"), Condition::Op::GreaterOrEqual, Values::dateTimeToStored(from)}
               << Condition{QStringLiteral("Chislo"), Condition::Op::LessOrEqual, Values::dateTimeToStored(to)};
    }
    return filter;
}

} // namespace JournalFilter
