#include "reports/PeriodSelection.h"

#include "storage/Failure.h"
#include "storage/RecordSet.h"
#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QCoreApplication>
#include <QDateTime>

QString periodFailureMessage()
{
    return QCoreApplication::translate("PeriodSelection", "Укажите правильно даты!");
}

namespace PeriodSelection {
namespace {

// A date field's text read in the short date form; anything else fails the report.
QDate periodDate(const QString &text)
{
    QDateTime moment;
    if (text.trimmed().contains(QLatin1Char(' ')) || !TextForms::parseDateTime(text, &moment))
        throw Failure(periodFailureMessage());
    return moment.date();
}

QString statementOf(const PeriodChoice &choice)
{
    if (!choice.senderGiven() && !choice.recipientGiven())
        return QStringLiteral("SELECT * FROM Invoice1 WHERE Chislo>=:D1 And Chislo<=:D2");
    if (!choice.recipientGiven())
        return QStringLiteral("SELECT * FROM Invoice1 WHERE (Chislo between :D1 And :D2) And Sender=:D3");
    if (!choice.senderGiven())
        return QStringLiteral("SELECT * FROM Invoice1 WHERE (Chislo between :D1 And :D2) And Recipien=:D3");
    return QStringLiteral("SELECT * FROM Invoice1 WHERE (Chislo between :D1 And :D2) And Sender=:D3 And Recipien=:D4");
}

} // namespace

void selectInvoices(RecordSet &period, const PeriodChoice &choice)
{
    period.close();
    period.setStatement(QString());
    period.clearParameters();
    period.clearFilter();
    period.clearSort();
    const QString statement = statementOf(choice);
    // Both bounds are moments in the column's own form: midnight of the start date and midnight
    // after the end date, both included.
    const QDate start = periodDate(choice.start);
    const QDate end = periodDate(choice.end);
    period.setStatement(statement);
    period.setParameter(QStringLiteral("D1"), Values::dateTimeToStored(QDateTime(start, QTime(0, 0))));
    period.setParameter(QStringLiteral("D2"), Values::dateTimeToStored(QDateTime(end.addDays(1), QTime(0, 0))));
    if (choice.senderGiven() && choice.recipientGiven()) {
        period.setParameter(QStringLiteral("D3"), choice.sender);
        period.setParameter(QStringLiteral("D4"), choice.recipient);
    } else if (choice.senderGiven()) {
        period.setParameter(QStringLiteral("D3"), choice.sender);
    } else if (choice.recipientGiven()) {
        period.setParameter(QStringLiteral("D3"), choice.recipient);
    }
    period.open();
}

void selectGoods(RecordSet &period)
{
    if (period.isEmpty())
        return;
    // The lines of exactly the headers selected: the codes come from the same selection with the
    // same bound values, so no list of codes is spliced into the statement and a period of any
    // length fits in one statement.
    const QString headers = period.statement();
    period.close();
    // The server asks a name of every selection it reads from.
    period.setStatement(
        QStringLiteral("SELECT * FROM Invoice2 WHERE Sootv IN (SELECT Code FROM (%1) AS period_headers)").arg(headers));
    period.open();
}

QStringList headerLines(Report report, const PeriodChoice &choice)
{
    const bool anyParty = choice.senderGiven() || choice.recipientGiven();
    const QString period = QStringLiteral(" с %1 по %2").arg(choice.start, choice.end);
    QStringList lines;
    if (report == Report::Invoices)
        lines << QStringLiteral("Список накладных") + period;
    else if (anyParty)
        lines << QStringLiteral("Список товара") + period;
    else
        lines << QStringLiteral("Список принятого или отпущенного товара") + period;
    if (choice.senderGiven())
        lines << QStringLiteral("Отправитель: ") + choice.sender;
    if (choice.recipientGiven())
        lines << QStringLiteral("Получатель: ") + choice.recipient;
    return lines;
}

} // namespace PeriodSelection
