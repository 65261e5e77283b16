#pragma once

#include "data/datasources/order_invoices_local_data_source.h"
#include "data/datasources/orders_remote_data_source.h"
#include "data/datasources/pending_orders_local_data_source.h"
#include "domain/repositories/orders_repository.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

class NoInternetController;

class OrdersRepositoryImpl : public OrdersRepository
{
public:
    static constexpr int uploadBatchSize = 100;

    // `isConnected` answers whether the terminal considers itself online right now.
    OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                         std::shared_ptr<PendingOrdersLocalDataSource> pending,
                         std::shared_ptr<OrderInvoicesLocalDataSource> invoices, std::function<bool()> isConnected);
    // Follows the process-wide connectivity flag, which must outlive the repository.
    OrdersRepositoryImpl(std::shared_ptr<OrdersRemoteDataSource> remote,
                         std::shared_ptr<PendingOrdersLocalDataSource> pending,
                         std::shared_ptr<OrderInvoicesLocalDataSource> invoices, const NoInternetController &connectivity);

    // Who is signed in, recorded with each queued order on this terminal only; absent: nobody known.
    void setPlacedBy(std::function<std::optional<QString>()> placedBy) { m_placedBy = std::move(placedBy); }
    // The company, branch and terminal of the session: stored with each journalled order, and only rows
    // of the same company and branch are uploaded and counted. Unset: rows carry no owner.
    void setOwner(std::function<PendingOrderOwner()> owner) { m_owner = std::move(owner); }

    PlaceOrderRequest prepareLiveOrder(PlaceOrderRequest request) const override;
    PendingOrderOwner currentOwner() const;

    // Keeps the e-invoice of the placed order.
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest request,
                                                  std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId) override;

    QCoro::Task<> enqueueOfflineOrder(bool placedOffline, PlaceOrderRequest request,
                                      std::optional<QString> idempotencyKey = std::nullopt) override;
    QCoro::Task<> enqueueSentOrder(PlaceOrderRequest sent, QString idempotencyKey) override;
    QCoro::Task<> journalLiveOrder(PlaceOrderRequest prepared, QString idempotencyKey, QString printJob) override;
    QCoro::Task<> settleLiveOrder(QString idempotencyKey, LiveOrderSettlement settlement,
                                  std::optional<QString> orderId = std::nullopt) override;
    QCoro::Task<> markOrderPrinted(QString idempotencyKey) override;
    QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders() override;
    QCoro::Task<> dismissUnprintedOrder(QString idempotencyKey) override;
    QCoro::Task<int> pendingOrdersCount() override;
    QCoro::Task<QList<WaitingOrderEntity>> waitingOrders() override;
    QCoro::Task<> requeueRefusedOrder(QString id) override;
    QCoro::Task<> setRefusedOrderAside(QString id) override;
    QCoro::Task<> syncPendingOrders() override;

    QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int page, std::optional<QString> search,
                                                        std::optional<QString> refundStatus,
                                                        std::optional<QDate> dateFrom, std::optional<QDate> dateTo,
                                                        std::optional<int> paymentMethodId) override;
    QCoro::Task<RefundableOrderEntity> getRefundableItems(QString orderReference) override;
    QCoro::Task<RecordedRefundEntity> recordRefund(QString idempotencyKey, QList<RefundLineInput> lines,
                                                   QString orderReference, std::optional<int> paymentMethodId,
                                                   QString reason) override;

private:
    PendingOrderEntity sentOrderRow(const PlaceOrderRequest &sent, const QString &idempotencyKey,
                                    PendingOrderState state) const;

    std::shared_ptr<OrdersRemoteDataSource> m_remote;
    std::shared_ptr<PendingOrdersLocalDataSource> m_pending;
    std::shared_ptr<OrderInvoicesLocalDataSource> m_invoices;
    std::function<bool()> m_isConnected;
    std::function<std::optional<QString>()> m_placedBy;
    std::function<PendingOrderOwner()> m_owner;
    // The upload in progress, shared with the upload itself so it can forget itself when done.
    std::shared_ptr<std::optional<QFuture<void>>> m_upload = std::make_shared<std::optional<QFuture<void>>>();
};
