#pragma once

#include "stock/CurrentRecordRules.h"

#include <QString>

// The caption of the mode label Label18 is the one record of the pending invoice's state: empty in
// the idle state, one of these two texts while a receipt or a shipment is being assembled. The
// current-record panel reads the same caption.
namespace InvoiceCaptions {
inline QString receipt() { return CurrentRecordRules::receiptCaption(); }
inline QString shipment() { return CurrentRecordRules::shipmentCaption(); }
} // namespace InvoiceCaptions

enum class InvoiceMode { Idle, Receipt, Shipment };

inline InvoiceMode modeOfCaption(const QString &caption)
{
    if (caption == InvoiceCaptions::receipt())
        return InvoiceMode::Receipt;
    if (caption == InvoiceCaptions::shipment())
        return InvoiceMode::Shipment;
    return InvoiceMode::Idle;
}

inline QString captionOfMode(InvoiceMode mode)
{
    switch (mode) {
    case InvoiceMode::Receipt: return InvoiceCaptions::receipt();
    case InvoiceMode::Shipment: return InvoiceCaptions::shipment();
    case InvoiceMode::Idle: break;
    }
    return QString();
}

// The messages of assembling and posting an invoice.
namespace InvoiceMessages {
inline QString checkQuantity() { return QStringLiteral("Проверьте количество товара!"); }
inline QString quantityExceeded() { return QStringLiteral("Превышено количество товара!"); }
inline QString newPriceQuestion() { return QStringLiteral("Занести в накладную товар с новой стоимостью?"); }
inline QString nothingToRemove() { return QStringLiteral("Нет данных для удаления!"); }
inline QString deleteInvoiceQuestion() { return QStringLiteral("Удалить накладную?"); }
inline QString fillRecipient() { return QStringLiteral("Заполните поле \"Получателя\" товара!"); }
inline QString fillSender() { return QStringLiteral("Заполните поле \"Отправителя\" товара!"); }
inline QString senderEqualsRecipient()
{
    return QStringLiteral("Поля \"Отправителя\" и \"Получателя\" товара не могут совпадать!");
}
inline QString goodsNotInStock() { return QStringLiteral("Произошла ошибка: на складе не числится указанный товар!"); }
// A line feed followed by a carriage return, as the message has always been written.
inline QString postingFailed()
{
    return QStringLiteral("При формировании накладной произошла ошибка\n\rили превышено количество отпускаемого "
                          "товара над имеющемся на складе!");
}
} // namespace InvoiceMessages
