#pragma once

// A till signed in to the demo backend with the real orders repository over a temp database. Each
// test tags its orders' line names, so a history search for the tag sees only its own orders.
#include "support/api_test_env.h"
#include "support/print_qstring.h"
#include "support/demo_backend.h"
#include "support/temp_dir.h"

#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/orders_repository_impl.h"

#include <QCryptographicHash>
#include <QUuid>

#include <ostream>
#include <utility>

namespace test {

struct HistoryDemoTill
{
    explicit HistoryDemoTill(const QString &baseUrl) : env(ApiClientProvider::defaultTransferTimeout, true, baseUrl)
    {
        env.context.setFingerprint(QString::fromLatin1(
            QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex()));
        login = test::await(auth.login(DemoBackend::companyCode, DemoBackend::password, DemoBackend::cashier));
    }

    // Places a cash order of Espresso lines named tag + " " + name, without tax; (name, quantity, unit price).
    PlacedOrderEntity placeOrder(const QString &tag, const QList<std::tuple<QString, int, double>> &lines)
    {
        PlaceOrderRequest request;
        request.channelId = 1;
        for (const auto &[name, quantity, price] : lines) {
            PlaceOrderItemRequest item;
            item.productId = 1;
            item.productName = tag + u' ' + name;
            item.quantity = quantity;
            item.unitPrice = price;
            item.totalBeforeDiscount = item.totalAfterDiscount = item.totalAfterTax = quantity * price;
            request.items.append(item);
            request.subtotal += quantity * price;
        }
        request.total = request.subtotal;
        request.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), 1, std::nullopt};
        return test::await(orders.placeLiveOrder(std::move(request)));
    }

    OrderHistoryPageEntity history(const QString &tag, std::optional<QString> refundStatus = std::nullopt)
    {
        return test::await(orders.getOrderHistory(1, tag, std::move(refundStatus), std::nullopt, std::nullopt, std::nullopt));
    }

    // A unique tag for one test's orders.
    static QString newTag() { return QStringLiteral("t") + QUuid::createUuid().toString(QUuid::Id128).left(12); }

    ApiTestEnv env;
    AuthRepositoryImpl auth{std::make_shared<ApiAuthRemoteDataSource>(env.provider->authApi()), *env.provider};
    LoginEntity login;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    OrdersRepositoryImpl orders{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()),
                                std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), [] { return true; }};
};

} // namespace test
