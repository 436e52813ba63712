/*
 * Turns the texts of the filter cells, or a chosen day, into conditions for a record set.
 * fromCells treats each cell by the kind of its column and stops with a Failure at the first
 * number or date it cannot read.
 */
#include "stock/ListFilters.h"

#include "storage/Failure.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QObject>

namespace ListFilters {

Filter fromCells(const QList<Cell> &cells)
{
    using Kind = FilterEntry::Kind;
    Filter filter;
    for (const Cell &cell : cells) {
        // The trimmed copy decides whether the cell is empty and is what gets parsed; list and
        // text conditions take the text with its spaces.
        const QString text = cell.text.trimmed();
        if (text.isEmpty())
            continue;
        switch (cell.kind) {
        case Kind::None: // a column without a filter cell gives no condition
            break;
        case Kind::List: filter << Condition{cell.field, Condition::Op::Equal, cell.text}; break;
        case Kind::Text: filter << Condition{cell.field, Condition::Op::Contains, cell.text}; break;
        case Kind::Number: {
            double number = 0;
            if (!TextForms::parseNumber(text, &number))
                throw Failure(QObject::tr("В фильтре столбца «%1» должно стоять число, а не «%2».").arg(cell.title, text));
            filter << Condition{cell.field, Condition::Op::Equal, number};
            break;
        }
        case Kind::Date: {
            QDateTime moment;
            if (!TextForms::parseDateTime(text, &moment))
                throw Failure(
                    QObject::tr("В фильтре столбца «%1» должна стоять дата в виде ДД.ММ.ГГГГ, а не «%2».").arg(cell.title, text));
            filter << Condition{cell.field, Condition::Op::Equal, Values::dateToStored(moment.date())};
            break;
        }
        }
    }
    return filter;
}

Filter stockDay(const QDate &day)
{
    return {{QStringLiteral("Data"), Condition::Op::Equal, Values::dateToStored(day)}};
}

// Chislo is compared as a moment, so a day becomes a range, where stockDay needs one equality. For
// 5 March the bounds are 5 March 00:00 and 6 March 00:00.
Filter journalDay(const QDate &day)
{
    const QDateTime start(day, QTime(0, 0));
    return {{QStringLiteral("Chislo"), Condition::Op::GreaterOrEqual, Values::dateTimeToStored(start)},
            {QStringLiteral("Chislo"), Condition::Op::LessOrEqual, Values::dateTimeToStored(start.addDays(1))}};
}

} // namespace ListFilters
