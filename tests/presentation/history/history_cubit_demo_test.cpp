// The history controller against the demo backend, which prices every refund itself.
#include "../../data/orders/history_demo_till.h"

#include "presentation/history/history_cubit.h"

#include <gtest/gtest.h>

using test::HistoryDemoTill;

namespace {

// The real repository, with the keys of every refund it was asked to record.
class KeyNotingOrders : public OrdersRepository
{
public:
    // Keeps a reference and owns nothing, so the inner repository must outlive this object. In the
    // test the till is declared first, then this wrapper, then the cubit, and destruction runs in
    // the opposite order.
    explicit KeyNotingOrders(OrdersRepository &inner) : m_inner(inner) {}

    // One entry for each call in call order, repeats included. The key is noted before the call is
    // passed on, so an attempt whose answer is lost is counted as well.
    QStringList keys;

    PlaceOrderRequest prepareLiveOrder(PlaceOrderRequest request) const override
    {
        return m_inner.prepareLiveOrder(std::move(request));
    }
    // The wrapper is no coroutine itself: it moves its by-value arguments on and returns the inner
    // task as it is, which adds no suspension point and leaves errors to reach the caller
    // unchanged. The other asynchronous methods work the same way.
    QCoro::Task<PlacedOrderEntity> placeLiveOrder(PlaceOrderRequest request, std::optional<QString> key) override
    {
        return m_inner.placeLiveOrder(std::move(request), std::move(key));
    }
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId) override
    {
        return m_inner.findOrderInvoice(std::move(orderId));
    }
    QCoro::Task<> enqueueOfflineOrder(bool offline, PlaceOrderRequest request, std::optional<QString> key) override
    {
        return m_inner.enqueueOfflineOrder(offline, std::move(request), std::move(key));
    }
    QCoro::Task<> enqueueSentOrder(PlaceOrderRequest sent, QString key) override
    {
        return m_inner.enqueueSentOrder(std::move(sent), std::move(key));
    }
    QCoro::Task<> journalLiveOrder(PlaceOrderRequest prepared, QString key, QString printJob) override
    {
        return m_inner.journalLiveOrder(std::move(prepared), std::move(key), std::move(printJob));
    }
    QCoro::Task<> settleLiveOrder(QString key, LiveOrderSettlement settlement, std::optional<QString> orderId) override
    {
        return m_inner.settleLiveOrder(std::move(key), settlement, std::move(orderId));
    }
    QCoro::Task<> markOrderPrinted(QString key) override { return m_inner.markOrderPrinted(std::move(key)); }
    QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders() override { return m_inner.unprintedOrders(); }
    QCoro::Task<> dismissUnprintedOrder(QString key) override { return m_inner.dismissUnprintedOrder(std::move(key)); }
    QCoro::Task<int> pendingOrdersCount() override { return m_inner.pendingOrdersCount(); }
    QCoro::Task<QList<WaitingOrderEntity>> waitingOrders() override { return m_inner.waitingOrders(); }
    QCoro::Task<> requeueRefusedOrder(QString id) override { return m_inner.requeueRefusedOrder(std::move(id)); }
    QCoro::Task<> setRefusedOrderAside(QString id) override { return m_inner.setRefusedOrderAside(std::move(id)); }
    QCoro::Task<> syncPendingOrders() override { return m_inner.syncPendingOrders(); }
    QCoro::Task<OrderHistoryPageEntity> getOrderHistory(int page, std::optional<QString> search,
                                                        std::optional<QString> refundStatus, std::optional<QDate> from,
                                                        std::optional<QDate> to, std::optional<int> method) override
    {
        return m_inner.getOrderHistory(page, std::move(search), std::move(refundStatus), from, to, method);
    }
    QCoro::Task<RefundableOrderEntity> getRefundableItems(QString reference) override
    {
        return m_inner.getRefundableItems(std::move(reference));
    }
    QCoro::Task<RecordedRefundEntity> recordRefund(QString key, QList<RefundLineInput> lines, QString reference,
                                                   std::optional<int> method, QString reason) override
    {
        // The key is copied before the next line moves it away; after the move its content could
        // no longer be relied on.
        keys << key;
        return m_inner.recordRefund(std::move(key), std::move(lines), std::move(reference), method, std::move(reason));
    }

private:
    OrdersRepository &m_inner;
};

// The reference points into the given state, so it is valid only while that state stays as it is.
// A caller that needs the order after further steps copies it. An absent order throws with its
// number, which fails the test with a readable reason and avoids a null dereference.
const OrderHistoryOrderEntity &orderOf(const HistoryState &state, const QString &orderNumber)
{
    const OrderHistoryOrderEntity *order = state.findOrder(orderNumber);
    if (!order)
        throw std::runtime_error("order not on the page: " + orderNumber.toStdString());
    return *order;
}

// One order goes from unrefunded through partly to fully refunded, and after each step the cubit's
// state is compared with figures the backend worked out. The wrapper's list of keys shows how
// often a refund was really attempted.
TEST(HistoryCubitDemoTest, RefundsFollowTheBackendAndALostAnswerRecordsOnce)
{
    test::DemoBackend backend;
    HistoryDemoTill till(backend.baseUrl());
    // The tag goes into each order placed here and is then the search text, so the list holds
    // these three orders whatever else the backend keeps.
    const QString tag = HistoryDemoTill::newTag();
    // The lines come to 2 × 1.5 + 3.25 + 4.0 = 10.25, shown as "10.250". Tea alone is 3.000, which
    // leaves 7.250 after the first refund.
    till.placeOrder(tag, {{QStringLiteral("tea"), 2, 1.5}, {QStringLiteral("cake"), 1, 3.25},
                          {QStringLiteral("soup"), 1, 4.0}});
    till.placeOrder(tag, {{QStringLiteral("juice"), 1, 2.0}});
    till.placeOrder(tag, {{QStringLiteral("salad"), 1, 5.0}});

    KeyNotingOrders orders(till.orders);
    HistoryCubit cubit(orders);
    // The search starts its fetch later and returns no task to await, so the test waits for the
    // state to report success.
    cubit.setSearch(tag);
    ASSERT_TRUE(test::waitUntil([&] { return cubit.state().status == RequestStatus::success; }));
    ASSERT_EQ(cubit.state().pageData->orders.size(), 3);
    // Newest first: the first order placed is the last one listed.
    const QString number = cubit.state().pageData->orders.last().orderNumber;
    EXPECT_EQ(orderOf(cubit.state(), number).totalPrice, QStringLiteral("10.250"));

    // Unfolding the order is what fetches its refundable lines.
    test::await(cubit.toggleOrder(number));
    // Points into the cubit's state, so it must be fetched again once a refund has replaced the
    // lines.
    const RefundableOrderEntity *lines = cubit.state().refundableOf(number);
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->items.size(), 3);
    // The lines arrive in the order they were placed, so index 0 is the tea. The id is copied and
    // stays usable after the lines are reloaded.
    const int tea = lines->items[0].orderItemId;

    // The answer to the first refund is lost after the backend recorded it: the notice says so, the
    // selection stays, and the repeat with the same key records nothing more.
    cubit.toggleItem(number, tea);
    // The fault applies to one POST under /orders/, so the first refund loses its answer and the
    // repeat gets through.
    backend.admin("/admin/faults", R"({"path":"/orders/*","method":"POST","mode":"drop","times":1})");
    test::await(cubit.refundOrder(false, number, QStringLiteral("Cold")));
    ASSERT_TRUE(cubit.state().notice.has_value());
    // Cut mid-answer: a network failure or a truncated body, whichever the socket saw.
    EXPECT_NE(cubit.state().notice->code, HistoryNoticeCode::refundSuccess);
    EXPECT_TRUE(cubit.state().isSelected(number, tea));
    // The selection is the same as in the first attempt, which is the condition for sending the
    // same key again.
    test::await(cubit.refundOrder(false, number, QStringLiteral("Cold")));
    EXPECT_EQ(cubit.state().notice->code, HistoryNoticeCode::refundSuccess);
    // The repository was called twice with one key; the refund count of 1 below shows that the
    // backend recorded just one refund for both calls.
    ASSERT_EQ(orders.keys.size(), 2);
    EXPECT_EQ(orders.keys[0], orders.keys[1]);

    // A copy and not a reference, since the state goes on changing further down.
    const OrderHistoryOrderEntity partial = orderOf(cubit.state(), number);
    EXPECT_TRUE(partial.isPartiallyRefunded());
    EXPECT_EQ(partial.refundCount, 1);
    EXPECT_EQ(partial.refundedAmount, QStringLiteral("3.000"));
    // 10.250 in total less the 3.000 returned leaves 7.250.
    EXPECT_EQ(partial.refundableAmount, QStringLiteral("7.250"));
    // Success clears the selection, which the lost answer had left standing.
    EXPECT_TRUE(cubit.state().selectedItemIds.value(number).isEmpty());
    lines = cubit.state().refundableOf(number);
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(lines->items[0].isRefunded());
    // Three lines less the refunded tea leaves the cake and the soup.
    EXPECT_EQ(lines->remainingCount(), 2);
    EXPECT_EQ(cubit.state().pageData->summary.totalRefund, QStringLiteral("3.000"));

    // The remaining lines.
    EXPECT_EQ(cubit.refundTargets(true, number).size(), 2);
    test::await(cubit.refundOrder(true, number, QString()));
    EXPECT_EQ(cubit.state().notice->code, HistoryNoticeCode::refundSuccess);
    ASSERT_EQ(orders.keys.size(), 3);
    // The earlier success ended the use of its key; a refund of other lines under the old key
    // could be taken for a repeat.
    EXPECT_NE(orders.keys[2], orders.keys[1]);
    const OrderHistoryOrderEntity full = orderOf(cubit.state(), number);
    EXPECT_TRUE(full.isFullyRefunded());
    EXPECT_FALSE(full.canRefund);
    EXPECT_EQ(full.refundCount, 2);
    // 3.000 for the tea plus 7.250 for the rest gives the order's full total again.
    EXPECT_EQ(full.refundedAmount, QStringLiteral("10.250"));
    EXPECT_EQ(cubit.state().refundableOf(number)->remainingCount(), 0);
    // The page is read again after each refund, so this also shows that the other two orders were
    // left alone.
    for (const OrderHistoryOrderEntity &other : cubit.state().pageData->orders) {
        if (other.orderNumber != number) {
            EXPECT_EQ(other.refundStatus, QStringLiteral("not_refunded"));
        }
    }

    // A fully refunded order is no longer offered.
    test::await(cubit.refundOrder(true, number, QString()));
    // The count stays at 3, so the cubit turned the request down before it reached the repository.
    EXPECT_EQ(orders.keys.size(), 3);
    // The search tag is still set, so the status filter narrows the same three orders down to one.
    test::await(cubit.setStatus(QStringLiteral("fully_refunded")));
    ASSERT_EQ(cubit.state().pageData->orders.size(), 1);
    EXPECT_EQ(cubit.state().pageData->orders[0].orderNumber, number);
}

} // namespace
