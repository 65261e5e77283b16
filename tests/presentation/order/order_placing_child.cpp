// A till that the crash test kills at random moments. "place" rings up carts first..last-1 (one open
// item named cart-<i> each) against a real backend and logs "begin i" before and "end i <result>"
// after every placement; "upload" sends the local queue until it is empty.
#include "support/api_test_env.h"

#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/channels_repository_impl.h"
#include "presentation/order/menu_cubit_fixture.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>

#include <cstdio>

namespace {

const char *resultName(PlaceOrderResult result)
{
    switch (result) {
    case PlaceOrderResult::success:
        return "success";
    case PlaceOrderResult::queuedOffline:
        return "queued";
    case PlaceOrderResult::emptyCart:
        return "emptyCart";
    case PlaceOrderResult::noChannel:
        return "noChannel";
    case PlaceOrderResult::noInternet:
        return "noInternet";
    case PlaceOrderResult::failure:
        return "failure";
    }
    return "?";
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption mode(QStringLiteral("mode"), QString(), QStringLiteral("place|upload"));
    const QCommandLineOption api(QStringLiteral("api"), QString(), QStringLiteral("url"));
    const QCommandLineOption db(QStringLiteral("db"), QString(), QStringLiteral("dir"));
    const QCommandLineOption first(QStringLiteral("first"), QString(), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption last(QStringLiteral("last"), QString(), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption log(QStringLiteral("log"), QString(), QStringLiteral("file"));
    parser.addOptions({mode, api, db, first, last, log});
    parser.process(app);

    test::prepareRequestGlobals();
    test::MenuCubitFixture till(parser.value(api), parser.value(db));
    till.env.context.setFingerprint(QStringLiteral("crash-test-till"));
    try {
        AuthRepositoryImpl auth(std::make_shared<ApiAuthRemoteDataSource>(till.env.provider->authApi()),
                                *till.env.provider);
        test::await(auth.login(QStringLiteral("DEMO"), QStringLiteral("demo1234"), QStringLiteral("cashier")));

        if (parser.value(mode) == QStringLiteral("upload")) {
            while (test::await(till.orders.pendingOrdersCount()) > 0)
                test::await(till.orders.syncPendingOrders());
            return 0;
        }

        ChannelsRepositoryImpl channels(std::make_shared<ApiChannelsRemoteDataSource>(till.env.provider->channelsApi()));
        till.session.setChannels(test::await(channels.getChannels()));
        test::await(till.menu.syncCatalog());
        test::await(till.cubit.loadMenuCatalog());
        if (!till.cubit.state().selectedChannelId || !till.cubit.state().miscItemProduct()) {
            std::fprintf(stderr, "catalog without a normal channel or an open item\n");
            return 2;
        }

        QFile logFile(parser.value(log));
        if (!logFile.open(QIODevice::Append | QIODevice::Unbuffered))
            return 3;
        for (int i = parser.value(first).toInt(); i < parser.value(last).toInt(); ++i) {
            till.cubit.addMiscItem(QStringLiteral("cart-%1").arg(i), 1.0 + i / 100.0);
            logFile.write(QByteArray("begin " + QByteArray::number(i) + '\n'));
            const PlaceOrderOutcome outcome = test::await(till.cubit.placeLiveOrder(QStringLiteral("Cash"), std::nullopt));
            logFile.write(QByteArray("end " + QByteArray::number(i) + ' ' + resultName(outcome.result) + '\n'));
            if (outcome.result != PlaceOrderResult::success && outcome.result != PlaceOrderResult::queuedOffline)
                till.cubit.clearCart(); // refused for good: the cashier starts the next cart
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "till failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
