#pragma once

#include <QString>

// The messages of assembling and posting an invoice.
namespace InvoiceMessages {
inline QString checkQuantity()
{
    return QStringLiteral("Проверьте количество товара!");
}
inline QString quantityExceeded()
{
    return QStringLiteral("Превышено количество товара!");
}
inline QString newPriceQuestion()
{
    return QStringLiteral("Занести в накладную товар с новой стоимостью?");
}
inline QString nothingToRemove()
{
    return QStringLiteral("Нет данных для удаления!");
}
inline QString deleteInvoiceQuestion()
{
    return QStringLiteral("Удалить накладную?");
}
inline QString fillRecipient()
{
    return QStringLiteral("Заполните поле \"Получателя\" товара!");
}
inline QString fillSender()
{
    return QStringLiteral("Заполните поле \"Отправителя\" товара!");
}
inline QString senderEqualsRecipient()
{
    return QStringLiteral("Поля \"Отправителя\" и \"Получателя\" товара не могут совпадать!");
}
inline QString goodsNotInStock()
{
    return QStringLiteral("Произошла ошибка: на складе не числится указанный товар!");
}
// A line feed followed by a carriage return, as the message has always been written.
inline QString postingFailed()
{
    return QStringLiteral("При формировании накладной произошла ошибка\n\rили превышено количество отпускаемого "
                          "товара над имеющемся на складе!");
}
// On a server: the last posting, whose answer never came back, had been stored after all.
inline QString alreadyPosted()
{
    return QStringLiteral("Эта накладная уже проведена: сервер базы данных сохранил её при прошлой попытке, но ответ "
                          "не дошёл до программы. Второй раз накладная не проводится.");
}
// On a server: the invoice is stored, but its lines are still in the working table.
inline QString postedLinesKept()
{
    return QStringLiteral("Накладная проведена, но её строки не удалось убрать из рабочей таблицы.");
}
} // namespace InvoiceMessages
