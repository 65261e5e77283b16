#pragma once

#include "data/datasources/order_invoices_local_data_source.h"

class AppDatabase;

// Table "order_invoices"; an empty stored QR code reads as none.
class SqliteOrderInvoicesLocalDataSource : public OrderInvoicesLocalDataSource
{
public:
    explicit SqliteOrderInvoicesLocalDataSource(AppDatabase &database) : m_database(database) {}

    QCoro::Task<> save(std::optional<EInvoiceEntity> eInvoice, QString orderId) override;
    QCoro::Task<std::optional<EInvoiceEntity>> find(QString orderId) override;

private:
    AppDatabase &m_database;
};
