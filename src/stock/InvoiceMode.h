#pragma once

#include <QString>

// The state of the pending invoice: idle, or a receipt or a shipment being assembled. The
// current-record panel serves as the entry form of both.
enum class InvoiceMode { Idle, Receipt, Shipment };

// The caption of the mode label Label18 records the state: empty in the idle state, one of two
// texts while a receipt or a shipment is being assembled.
inline QString captionOfMode(InvoiceMode mode)
{
    switch (mode) {
    case InvoiceMode::Receipt: return QStringLiteral("Принять на склад следующий товар:");
    case InvoiceMode::Shipment: return QStringLiteral("Отгрузить со склада следующий товар:");
    case InvoiceMode::Idle: break;
    }
    return QString();
}

inline InvoiceMode modeOfCaption(const QString &caption)
{
    for (const InvoiceMode mode : {InvoiceMode::Receipt, InvoiceMode::Shipment}) {
        if (caption == captionOfMode(mode))
            return mode;
    }
    return InvoiceMode::Idle;
}
