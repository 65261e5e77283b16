// History, refundable items and refunds against the demo backend, which prices refunds itself.
#include "history_demo_till.h"

#include "core/utils/uuid_v4.h"

#include <gtest/gtest.h>

using test::HistoryDemoTill;

namespace {

// The reference points into page.orders, so the page has to live as long as the result is used.
// The test copies the order or reads it within the same expression, which is why passing a
// temporary page works too. An id that is not there throws and so fails the test.
const OrderHistoryOrderEntity &orderOf(const OrderHistoryPageEntity &page, const QString &id)
{
    for (const OrderHistoryOrderEntity &order : page.orders)
        if (order.orderId == id)
            return order;
    throw std::runtime_error("order not on the page: " + id.toStdString());
}

TEST(OrderHistoryDemoTest, RefundsLineByLineUntilTheOrderIsFullyRefunded)
{
    test::DemoBackend backend;
    HistoryDemoTill till(backend.baseUrl());
    // The tag goes in front of the item names and is also what history() is asked for, so the
    // counts and totals below cover just these three orders.
    const QString tag = HistoryDemoTill::newTag();
    const PlacedOrderEntity a = till.placeOrder(tag, {{QStringLiteral("tea"), 2, 1.5}, {QStringLiteral("cake"), 1, 3.25}});
    const PlacedOrderEntity b = till.placeOrder(tag, {{QStringLiteral("soup"), 1, 4.0}});
    const PlacedOrderEntity c = till.placeOrder(tag, {{QStringLiteral("a"), 1, 1.0}, {QStringLiteral("b"), 3, 0.5}});

    OrderHistoryPageEntity page = till.history(tag);
    ASSERT_EQ(page.orders.size(), 3);
    EXPECT_EQ(page.currentPage, 1);
    EXPECT_EQ(page.lastPage, 1);
    EXPECT_EQ(page.summary.totalOrders, 3);
    // The orders come to 2 x 1.5 + 3.25 = 6.25, then 4.0, then 1.0 + 3 x 0.5 = 2.5, together
    // 12.75, given as text with three decimals.
    EXPECT_EQ(page.summary.totalRevenue, QStringLiteral("12.750"));
    OrderHistoryOrderEntity orderA = orderOf(page, a.id);
    EXPECT_EQ(orderA.refundStatus, QStringLiteral("not_refunded"));
    EXPECT_TRUE(orderA.canRefund);
    EXPECT_EQ(orderA.totalPrice, QStringLiteral("6.250"));
    EXPECT_EQ(orderA.paymentMethod, QStringLiteral("Cash"));
    EXPECT_EQ(orderA.paymentMethodId, 1);
    ASSERT_EQ(orderA.items.size(), 2);
    EXPECT_EQ(orderA.items[0].itemName, tag + QStringLiteral(" tea"));
    // The page's e-invoices are kept for reprints.
    EXPECT_EQ(test::await(till.orders.findOrderInvoice(c.id)), orderOf(page, c.id).eInvoice);
    ASSERT_TRUE(orderOf(page, c.id).eInvoice.has_value());

    RefundableOrderEntity refundable = test::await(till.orders.getRefundableItems(orderA.reference()));
    ASSERT_EQ(refundable.items.size(), 2);
    EXPECT_EQ(refundable.items[0].remainingQuantity, 2.0);
    EXPECT_EQ(refundable.refundableAmount, QStringLiteral("6.250"));

    // One line, twice with the same key: one refund.
    const QString key = UuidV4::generate();
    const QList<RefundLineInput> tea{{refundable.items[0].orderItemId, 2.0, true}};
    test::await(till.orders.recordRefund(key, tea, orderA.reference(), orderA.paymentMethodId, QStringLiteral("Cold")));
    test::await(till.orders.recordRefund(key, tea, orderA.reference(), orderA.paymentMethodId, QStringLiteral("Cold")));
    // The page and orderA are copies from before the refund, so both are fetched again. One refund
    // of 2 x 1.5 = 3.0 leaves 6.25 - 3.0 = 3.25 on the order and 12.75 - 3.0 = 9.75 as net
    // revenue; a second one would show in refundCount.
    page = till.history(tag);
    orderA = orderOf(page, a.id);
    EXPECT_TRUE(orderA.isPartiallyRefunded());
    EXPECT_EQ(orderA.refundCount, 1);
    EXPECT_EQ(orderA.refundedAmount, QStringLiteral("3.000"));
    EXPECT_EQ(orderA.refundableAmount, QStringLiteral("3.250"));
    EXPECT_TRUE(orderA.canRefund);
    EXPECT_EQ(page.summary.totalRefund, QStringLiteral("3.000"));
    EXPECT_EQ(page.summary.netRevenue, QStringLiteral("9.750"));
    refundable = test::await(till.orders.getRefundableItems(orderA.reference()));
    EXPECT_TRUE(refundable.items[0].isRefunded());
    EXPECT_EQ(refundable.remainingCount(), 1);
    EXPECT_EQ(till.history(tag, QStringLiteral("partially_refunded")).orders.size(), 1);

    // The rest, by order number this time.
    test::await(till.orders.recordRefund(UuidV4::generate(), {{refundable.items[1].orderItemId, 1.0, true}},
                                         orderA.orderNumber, orderA.paymentMethodId, QString()));
    // The cake line of 3.25 was the last one open, so 3.0 + 3.25 reaches the full 6.25 and the
    // order changes from partially to fully refunded.
    orderA = orderOf(till.history(tag), a.id);
    EXPECT_TRUE(orderA.isFullyRefunded());
    EXPECT_FALSE(orderA.canRefund);
    EXPECT_EQ(orderA.refundedAmount, QStringLiteral("6.250"));
    EXPECT_EQ(orderA.refundableAmount, QStringLiteral("0.000"));
    EXPECT_EQ(test::await(till.orders.getRefundableItems(orderA.reference())).remainingCount(), 0);
    EXPECT_EQ(orderOf(till.history(tag), b.id).refundStatus, QStringLiteral("not_refunded"));

    // Nothing is left to refund: the backend refuses.
    const RemoteApiException refused = test::remoteFailure(till.orders.recordRefund(
        UuidV4::generate(), tea, orderA.reference(), orderA.paymentMethodId, QString()));
    // The refused call repeats the tea line under a new key, so it counts as another refund and
    // not as a repeat of the first, which would have passed without an error.
    EXPECT_EQ(refused.statusCode(), 422);
    EXPECT_TRUE(refused.message().has_value());
}

} // namespace
