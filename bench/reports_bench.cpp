// The reports page against the demo backend seeded with many orders, in an offscreen window. Each step
// (a page change, a filter, unfolding a row) is timed from the input until the page shows the result,
// and a 1 ms ticker measures the longest time the interface thread went without running its loop.
// Then the CSV export of every order is timed the same way.
// Goal: no stall above 50 ms; the export of 2,000 orders within seconds.
//
//   reports_bench [--orders N]   (default 2000)
#include "core/localization/app_language.h"
#include "core/theme/app_theme.h"
#include "data/core/database/app_database.h"
#include "data/datasources/api_auth_remote_data_source.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/api_payment_methods_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/orders_repository_impl.h"
#include "data/repositories/payment_methods_repository_impl.h"
#include "core/no_internet/no_internet_controller.h"
#include "presentation/reports/order_history_cubit.h"
#include "presentation/reports/order_history_panel.h"
#include "presentation/reports/reports_workspace.h"
#include "support/api_test_env.h"
#include "support/demo_backend.h"
#include "support/temp_dir.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The longest gap between two turns of the event loop since the last reset.
class StallMeter : public QObject
{
public:
    // Starts a 1 ms ticker that notes the time between one tick and the next. The timer fires from
    // the event loop, so while a handler holds the thread no tick arrives and the next one sees
    // the whole gap: a handler that runs for 40 ms shows up as about 40 ms.
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start();
    }
    // Forgets earlier gaps and starts a new one now, so time spent before a step is not charged to
    // it.
    void reset()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
    }
    // Counts the gap that is still open as well. Work done since the last tick, such as a repaint
    // just before this call, has not been seen by the ticker yet and would be missed without it.
    // Nanoseconds divided by 1e6 give milliseconds.
    double longestMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    // Nanoseconds on m_clock at the latest tick or reset.
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A load that failed does not count as settled, so a wait on this runs into its timeout.
bool settled(const OrderHistoryCubit &cubit)
{
    return cubit.state().status == RequestStatus::success;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to happen before QApplication is constructed, because the platform plugin is chosen
    // there. A value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppLanguage::setSystemLanguageSource([] { return QStringLiteral("en"); });
    AppTheme::apply(app);
    int orders = 2000;
    const QStringList args = app.arguments();
    // Without a value after the flag the default of 2000 stays.
    if (const qsizetype at = args.indexOf(QStringLiteral("--orders")); at >= 0 && at + 1 < args.size())
        orders = args[at + 1].toInt();

    test::DemoBackend backend;
    backend.admin("/admin/orders/seed", QStringLiteral(R"({"count": %1, "days": 7})").arg(orders).toUtf8());

    test::prepareRequestGlobals();
    test::ApiTestEnv api(ApiClientProvider::defaultTransferTimeout, true, backend.baseUrl());
    // A new random device identity for each run: the SHA-256 of a fresh UUID, written as 64 hex
    // characters.
    api.context.setFingerprint(QString::fromLatin1(
        QCryptographicHash::hash(QUuid::createUuid().toByteArray(), QCryptographicHash::Sha256).toHex()));
    AuthRepositoryImpl auth(std::make_shared<ApiAuthRemoteDataSource>(api.provider->authApi()), *api.provider);
    // The calls made by the repositories need the token from this login, so it is awaited before
    // the page is built.
    test::await(auth.login(test::DemoBackend::companyCode, test::DemoBackend::password, test::DemoBackend::manager));
    PaymentMethodsRepositoryImpl methods(std::make_shared<ApiPaymentMethodsRemoteDataSource>(api.provider->paymentMethodsApi()));
    TestTempDir dir;
    AppDatabase database(dir.path());
    NoInternetController connectivity;
    OrdersRepositoryImpl repository(std::make_shared<ApiOrdersRemoteDataSource>(api.provider->ordersApi()),
                                    std::make_shared<SqlitePendingOrdersLocalDataSource>(database),
                                    std::make_shared<SqliteOrderInvoicesLocalDataSource>(database), connectivity);

    StallMeter meter;
    QWidget window;
    window.resize(1400, 860);
    auto *workspace = new ReportsWorkspace(methods, repository, OrderLayout::fromSize(1400, 860), &window);
    workspace->resize(window.size());
    window.show();
    OrderHistoryCubit &cubit = workspace->cubit();
    OrderHistoryPanel *panel = workspace->panel();
    if (!test::waitUntil([&] { return settled(cubit); }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "the first page did not load\n");
        return 1;
    }

    std::printf("%-34s %10s %12s\n", "step", "wall ms", "stall ms");
    double worst = 0;
    // Runs one timed step. Pending events are handled first so leftovers of the previous step are
    // not measured. After done() holds, the window is repainted synchronously, so both the wall
    // time and the open gap of the meter include the drawing. A step that times out prints its own
    // line and leaves worst unchanged.
    const auto step = [&](const char *name, const std::function<void()> &act, const std::function<bool()> &done) {
        QCoreApplication::processEvents();
        meter.reset();
        QElapsedTimer clock;
        clock.start();
        act();
        if (!test::waitUntil(done, std::chrono::seconds(60))) {
            std::printf("%-34s did not finish\n", name);
            return;
        }
        window.repaint();
        const double stall = meter.longestMs();
        worst = std::max(worst, stall);
        std::printf("%-34s %10.1f %12.1f\n", name, clock.nsecsElapsed() / 1e6, stall);
    };
    // Checks the page number too, since the status can still be success from the page before. The
    // number is captured by value because the returned check outlives this call.
    const auto onPage = [&](int page) { return [&cubit, page] { return settled(cubit) && cubit.state().page == page; }; };
    for (int page = 2; page <= 6; ++page)
        step(qPrintable(QStringLiteral("page %1").arg(page)), [&cubit, page] { cubit.goToPage(page); }, onPage(page));
    step("payment method Card", [&] { cubit.setPaymentMethod(2); }, [&] { return settled(cubit) && cubit.state().paymentMethodId == 2; });
    step("status not refunded", [&] { cubit.setStatus(QStringLiteral("not_refunded")); },
         [&] { return settled(cubit) && cubit.state().filterStatus.has_value(); });
    for (int row = 0; row < 5; ++row) {
        const QString number = cubit.state().pageData->orders.value(row).orderNumber;
        step(qPrintable(QStringLiteral("unfold row %1").arg(row + 1)), [&] { panel->toggleOrder(number); },
             [&] { return panel->unfoldedOrder() == number; });
    }
    // Clears both filters in one step, and waits until neither is left in the state.
    step("all payment methods", [&] {
        cubit.setPaymentMethod(std::nullopt);
        cubit.setStatus(std::nullopt);
    }, [&] { return settled(cubit) && !cubit.state().paymentMethodId && !cubit.state().filterStatus; });
    const QDate today = QDate::currentDate();
    // Both ends count: from six days ago up to today makes seven days, the same span the orders
    // were seeded over.
    step("seven days (chart of 7 bars)", [&] {
        cubit.setDateFrom(today.addDays(-6));
        cubit.setDateTo(today);
    }, [&] { return settled(cubit) && cubit.state().dateTo.has_value(); });

    // The export of every order of the filter.
    const QString path = dir.path() + QStringLiteral("/export.csv");
    // Answers with a file in the temporary directory instead of asking for a path.
    panel->setExportPathChooser([&path](const QString &) { return path; });
    // -1 means not finished; an export of 0 orders is still a finished one.
    int exported = -1;
    QObject::connect(panel, &OrderHistoryPanel::exportFinished, [&exported](const QString &, int count) { exported = count; });
    step(qPrintable(QStringLiteral("export CSV of %1 orders").arg(cubit.state().pageData->summary.totalOrders)),
         [&] { panel->startExport(); }, [&] { return exported >= 0; });
    QFile file(path);
    std::printf("exported %d orders, %lld bytes; longest stall overall %.1f ms (goal: 50)\n", exported,
                static_cast<long long>(file.size()), worst);
    // Success depends on the number of exported orders alone. The stall goal is printed but does
    // not change the exit code.
    return exported == orders ? 0 : 1;
}
