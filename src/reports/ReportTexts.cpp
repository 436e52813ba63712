/*
 * Puts together the Russian wording of the printed reports: the fixed phrases go through one
 * translation context, and the numbers and dates joined to them are formatted by TextForms.
 */
#include "reports/ReportTexts.h"

#include "storage/TextForms.h"
#include "storage/Values.h"

#include <QCoreApplication>

namespace ReportTexts {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("ReportTexts", text);
}
} // namespace

QString noPrinterMessage()
{
    return tr("В системе не обнаружено установленного принтера!!!");
}

QString stockListHeader(const QDate &today)
{
    return tr("Список товара на ") + TextForms::shortDate(today);
}

QStringList invoiceHeader(const QVariant &code, const QVariant &postedAt, const QString &sender, const QString &recipient)
{
    // QVariant::toLongLong gives 0 for a value it cannot convert, so a header without a record
    // still gets its full six lines.
    const QString number = QString::number(code.toLongLong());
    const QString date = TextForms::dateTime(Values::dateTimeFromStored(postedAt));
    return {tr("Накладная № ") + number + tr(" от ") + date,
            QString(),
            tr("Отправитель: ") + sender,
            QString(),
            tr("Получатель: ") + recipient,
            QString()};
}

QString invoiceTotal(const QVariant &total)
{
    return tr("Итого на сумму: ") + TextForms::number(Values::money(Values::number(total))) + tr(" руб.");
}

} // namespace ReportTexts
