/*
 * Declares the call center order repository. Most calls hand back the remote source's task
 * directly; placing an order also stores its e-invoice locally.
 */
#pragma once

#include "data/datasources/call_center_remote_data_source.h"
#include "data/datasources/order_invoices_local_data_source.h"
#include "domain/repositories/call_center_orders_repository.h"

#include <memory>

class CallCenterOrdersRepositoryImpl : public CallCenterOrdersRepository
{
public:
    CallCenterOrdersRepositoryImpl(std::shared_ptr<CallCenterRemoteDataSource> remote,
                                   std::shared_ptr<OrderInvoicesLocalDataSource> invoices);

    QCoro::Task<CallCenterIncomingPage> getIncoming(QString updatedSince = {}) override;
    QCoro::Task<CallCenterOrderEntity> getOrder(QString id) override;
    QCoro::Task<CallCenterOrderEntity> acceptOrder(QString id, int version) override;
    QCoro::Task<CallCenterOrderEntity> rejectOrder(QString id, QString reason) override;
    /* Empty when the remote source returns no placed order, and then no invoice is saved. */
    QCoro::Task<std::optional<PlacedOrderEntity>> placeOrder(QString idempotencyKey, CallCenterOrderEntity order,
                                                             int paymentMethodId) override;
    QCoro::Task<CallCenterRealtimeSettings> getRealtimeSettings() override;

private:
    std::shared_ptr<CallCenterRemoteDataSource> m_remote;
    /* Shared because placeOrder copies this pointer before it awaits, so the invoice can still be
       saved if the repository is destroyed meanwhile. */
    std::shared_ptr<OrderInvoicesLocalDataSource> m_invoices;
};
