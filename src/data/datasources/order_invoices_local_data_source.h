#pragma once

#include "domain/entities/e_invoice_entity.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// E-invoice data per order id, kept so a later reprint can still carry the QR code.
class OrderInvoicesLocalDataSource
{
public:
    virtual ~OrderInvoicesLocalDataSource() = default;
    // Nothing happens for an empty id or no e-invoice; otherwise replaces the order's row.
    virtual QCoro::Task<> save(std::optional<EInvoiceEntity> eInvoice, QString orderId) = 0;
    virtual QCoro::Task<std::optional<EInvoiceEntity>> find(QString orderId) = 0;
};
