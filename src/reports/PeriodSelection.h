#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class RecordSet;

// What the group "Результаты" holds when a period report starts: the texts the two date fields
// show and the texts of the sender and recipient boxes. A box is given when its text is not
// empty; a text of blanks is given too.
struct PeriodChoice {
    QString start;
    QString end;
    QString sender;
    QString recipient;

    bool senderGiven() const { return !sender.isEmpty(); }
    bool recipientGiven() const { return !recipient.isEmpty(); }
};

// The message of every failure of a period report, from reading the dates to showing the result.
QString periodFailureMessage();

namespace PeriodSelection {

// Leaves the period's record set open on the invoice headers of the period, filtered by sender and
// recipient where given (equal to the stored texts exactly). The period runs from midnight of the
// start date up to and including midnight after the end date. Throws a Failure when a date cannot
// be read or the query cannot be opened.
void selectInvoices(RecordSet &period, const PeriodChoice &choice);

// Takes the period's record set as selectInvoices left it and, when it holds at least one header,
// leaves it open on the invoice lines of those headers; when it holds none, leaves it unchanged.
void selectGoods(RecordSet &period);

enum class Report { Invoices, Goods };

// The header lines of a period report: the period first, then the sender and the recipient where
// given.
QStringList headerLines(Report report, const PeriodChoice &choice);

} // namespace PeriodSelection
