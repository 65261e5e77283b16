#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The e-invoice registration of an order as the backend reported it.
struct EInvoiceEntity
{
    std::optional<QString> qrCode;
    QString status;
    bool simulated = false;

    // The QR content worth printing: present, not empty, and not for a registration that failed or
    // has not gone through yet.
    std::optional<QString> printableQrCode() const
    {
        if (!qrCode || qrCode->isEmpty())
            return std::nullopt;
        static const QStringList unusable{QStringLiteral("failed"), QStringLiteral("rejected"),
                                          QStringLiteral("pending")};
        if (unusable.contains(status.trimmed().toLower()))
            return std::nullopt;
        return qrCode;
    }

    // Prefers whichever of the two can be printed, then whichever exists, the first before the second.
    static std::optional<EInvoiceEntity> forReceipt(const std::optional<EInvoiceEntity> &first,
                                                    const std::optional<EInvoiceEntity> &second)
    {
        if (first && first->printableQrCode())
            return first;
        if (second && second->printableQrCode())
            return second;
        return first ? first : second;
    }

    friend bool operator==(const EInvoiceEntity &, const EInvoiceEntity &) = default;
};
