#include "data/repositories/orders_repository_impl.h"

#include "core/no_internet/no_internet_controller.h"
#include "core/utils/uuid_v4.h"

OrdersRepositoryImpl::OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                                           std::shared_ptr<OrderInvoicesLocalDataSource> invoices,
                                           std::function<bool()> isConnected)
    : m_remote(std::move(remote)), m_invoices(std::move(invoices)), m_isConnected(std::move(isConnected))
{
}

OrdersRepositoryImpl::OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                                           std::shared_ptr<OrderInvoicesLocalDataSource> invoices,
                                           const NoInternetController &connectivity)
    : OrdersRepositoryImpl(std::move(remote), std::move(invoices),
                           [controller = &connectivity]() { return controller->isConnected(); })
{
}

QCoro::Task<PlacedOrderEntity> OrdersRepositoryImpl::placeLiveOrder(PlaceOrderRequest request)
{
    std::optional<PlaceOrderPaymentRequest> payment = request.payment;
    if (payment && !payment->amount)
        payment->amount = request.total;
    const PlaceOrderRequest toSend = request.copyWith(payment, !m_isConnected());
    // A fresh key per attempt: a cashier's retry is a new order as far as the backend is concerned.
    const QString key = UuidV4::generate();

    // Keep what the coroutine needs after the await on its own frame.
    const std::shared_ptr<OrderInvoicesLocalDataSource> invoices = m_invoices;
    const PlacedOrderEntity placed = co_await m_remote->placeLiveOrder(key, toSend);
    co_await invoices->save(placed.eInvoice, placed.id);
    co_return placed;
}

QCoro::Task<std::optional<EInvoiceEntity>> OrdersRepositoryImpl::findOrderInvoice(QString orderId)
{
    co_return co_await m_invoices->find(std::move(orderId));
}
