#include "data/repositories/call_center_orders_repository_impl.h"

#include "core/logging/log_categories.h"

CallCenterOrdersRepositoryImpl::CallCenterOrdersRepositoryImpl(std::shared_ptr<CallCenterRemoteDataSource> remote,
                                                               std::shared_ptr<OrderInvoicesLocalDataSource> invoices)
    : m_remote(std::move(remote)), m_invoices(std::move(invoices))
{
}

QCoro::Task<CallCenterIncomingPage> CallCenterOrdersRepositoryImpl::getIncoming(QString updatedSince)
{
    return m_remote->getIncoming(std::move(updatedSince));
}

QCoro::Task<CallCenterOrderEntity> CallCenterOrdersRepositoryImpl::getOrder(QString id)
{
    return m_remote->getOrder(std::move(id));
}

QCoro::Task<CallCenterOrderEntity> CallCenterOrdersRepositoryImpl::acceptOrder(QString id, int version)
{
    return m_remote->acceptOrder(std::move(id), version);
}

QCoro::Task<CallCenterOrderEntity> CallCenterOrdersRepositoryImpl::rejectOrder(QString id, QString reason)
{
    return m_remote->rejectOrder(std::move(id), std::move(reason));
}

QCoro::Task<std::optional<PlacedOrderEntity>> CallCenterOrdersRepositoryImpl::placeOrder(QString idempotencyKey,
                                                                                        CallCenterOrderEntity order,
                                                                                        int paymentMethodId)
{
    // Keep what the coroutine needs after the await on its own frame.
    const std::shared_ptr<OrderInvoicesLocalDataSource> invoices = m_invoices;
    const std::optional<PlacedOrderEntity> placed =
        co_await m_remote->placeOrder(std::move(idempotencyKey), std::move(order), paymentMethodId);
    if (!placed)
        co_return std::nullopt;
    // The backend has the order: failing to keep its e-invoice must not make it look unplaced, or a
    // retry would be refused as a conflict while the order is in the history.
    try {
        co_await invoices->save(placed->eInvoice, placed->id);
    } catch (const std::exception &error) {
        qCWarning(lcDb) << "E-invoice of order" << placed->id << "not kept:" << error.what();
    }
    co_return PlacedOrderEntity(*placed);
}

QCoro::Task<CallCenterRealtimeSettings> CallCenterOrdersRepositoryImpl::getRealtimeSettings()
{
    return m_remote->getRealtimeSettings();
}
