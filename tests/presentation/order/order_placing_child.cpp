// A till that the crash test kills at random moments. "place" first prints what an earlier run left
// unprinted, then rings up carts first..last-1 (one open item named cart-<i> each) through the order
// flow against a real backend, logging "begin i" before and "end i <result>" once the result shows;
// "upload" prints what was left unprinted and sends the local queue until it is empty. Printing
// takes a moment and appends "printed <line name>" per line to the print log.
#include "support/api_test_env.h"

#include "core/localization/s.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_channels_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/channels_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "presentation/order/menu_cubit_fixture.h"
#include "presentation/order/place_order_flow.h"
#include "presentation/order/place_order_flow_ui.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTimer>

#include <QCoroTimer>

#include <cstdio>

namespace {

// A cashier who pays with the first method, prints whatever was left unprinted, and closes every
// result at once; the result is what the log records.
class HeadlessUi : public PlaceOrderFlowUi
{
public:
    QString lastResult;

    void showPopup(QString) override {}
    void setBusy(bool) override {}
    QCoro::Task<std::optional<PaymentMethodEntity>> choosePaymentMethod(QList<PaymentMethodEntity> methods) override
    {
        co_return methods.value(0);
    }
    QCoro::Task<> showResult(bool success, bool queued, std::optional<QString>, std::optional<PlacedOrderEntity>) override
    {
        lastResult = success ? (queued ? QStringLiteral("queued") : QStringLiteral("success")) : QStringLiteral("failure");
        co_return;
    }
    QCoro::Task<> handleNoInternet(std::function<void()>) override
    {
        lastResult = QStringLiteral("noInternet");
        co_return;
    }
    QCoro::Task<MissedPrintsChoice> askAboutMissedPrints(int, int) override { co_return MissedPrintsChoice::print; }
    Qt::LayoutDirection layoutDirection() const override { return Qt::LeftToRight; }
};

QCoro::Task<bool> printToLog(QFile *log, PlacedOrderPrintJob job)
{
    // Long enough for a kill to land while printing.
    QTimer delay;
    delay.start(static_cast<int>(QRandomGenerator::global()->bounded(60)));
    co_await qCoro(delay).waitForTimeout();
    for (const CartLineEntity &line : job.cartLines)
        log->write(QByteArray("printed " + line.orderName(QStringLiteral("en")).toUtf8() + '\n'));
    co_return true;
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
    const QCommandLineOption printLog(QStringLiteral("print-log"), QString(), QStringLiteral("file"));
    parser.addOptions({mode, api, db, first, last, log, printLog});
    parser.process(app);

    test::prepareRequestGlobals();
    test::MenuCubitFixture till(parser.value(api), parser.value(db));
    till.env.context.setFingerprint(QStringLiteral("crash-test-till"));
    QFile printed(parser.value(printLog));
    if (!printed.open(QIODevice::Append | QIODevice::Unbuffered))
        return 3;
    PaymentMethodsRepositoryImpl paymentMethods{
        std::make_shared<ApiPaymentMethodsRemoteDataSource>(till.env.provider->paymentMethodsApi())};
    HeadlessUi ui;
    PlaceOrderFlow flow{{till.cubit, till.session, paymentMethods,
                         [&printed](PlacedOrderPrintJob job) { return printToLog(&printed, std::move(job)); }},
                        ui};
    try {
        AuthRepositoryImpl auth(std::make_shared<ApiAuthRemoteDataSource>(till.env.provider->authApi()),
                                *till.env.provider);
        test::await(auth.login(QStringLiteral("DEMO"), QStringLiteral("demo1234"), QStringLiteral("cashier")));
        // What the run before left owed to the kitchen comes out first.
        test::await(flow.printMissedOrders());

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
            ui.lastResult.clear();
            test::await(flow.run());
            logFile.write(QByteArray("end " + QByteArray::number(i) + ' ' + ui.lastResult.toUtf8() + '\n'));
            if (ui.lastResult != QStringLiteral("success") && ui.lastResult != QStringLiteral("queued"))
                till.cubit.clearCart(); // refused for good: the cashier starts the next cart
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "till failed: %s\n", error.what());
        return 1;
    }
    return 0;
}
