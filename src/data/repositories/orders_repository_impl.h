#pragma once

#include "data/datasources/order_invoices_local_data_source.h"
#include "data/datasources/orders_remote_data_source.h"
#include "domain/repositories/orders_repository.h"

#include <functional>
#include <memory>

class NoInternetController;

class OrdersRepositoryImpl : public OrdersRepository
{
public:
    // `isConnected` answers whether the terminal considers itself online right now.
    OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                         std::shared_ptr<OrderInvoicesLocalDataSource> invoices, std::function<bool()> isConnected);
    // Follows the process-wide connectivity flag, which must outlive the repository.
    OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                         std::shared_ptr<OrderInvoicesLocalDataSource> invoices, const NoInternetController &connectivity);

    // Fills the payment amount with the total when unset and marks the order offline when the
    // terminal is; keeps the e-invoice of the placed order.
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest request) override;
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId) override;

private:
    std::shared_ptr<OrdersRemoteDataSource> m_remote;
    std::shared_ptr<OrderInvoicesLocalDataSource> m_invoices;
    std::function<bool()> m_isConnected;
};
