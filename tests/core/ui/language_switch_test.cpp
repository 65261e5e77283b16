/*
 * Runs the whole application object against a local fixture server and switches the language while
 * a page, the offline banner, the pending orders notification and an alert are all open. The
 * widgets are looked up once and then checked after each toggle, so texts and layout direction
 * have to change on the live objects. The language is process-wide state, which is why the test
 * sets it at the start and puts it back at the end.
 */
#include "core/app_shell/app_shell_overlay.h"
#include "app/my_app.h"
#include "core/app_shell/no_internet_banner.h"
#include "core/app_shell/pending_orders_sync_notification.h"
#include "app/app_globals.h"
#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/routing/app_navigator.h"
#include "core/routing/app_routes.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/app_icon.h"

#include "support/api_test_env.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// What one language should show on screen; one row is compared against all open widgets in each
// pass.
struct Texts
{
    Qt::LayoutDirection direction;
    QString language;
    QString banner;
    QString pendingTitle;
    QString pageTitle;
    QString cancel;
};

TEST(LanguageSwitchTest, SwitchingRebuildsEveryTextAndMirrorsTheLayout)
{
    test::HttpFixtureServer probes;
    TestTempDir dir;
    AppSettings settings;
    // The API and the connection probes both point at the fixture server, so the result does not
    // depend on a real network.
    settings.apiBaseUrl = probes.url(QStringLiteral("/api/v1"));
    for (const QUrl &url : test::probeUrls(probes))
        settings.probeUrls.append(url.toString());
    settings.databaseDir = dir.path();
    test::prepareRequestGlobals();
    // Fixes the starting language before the app is built, because the first pass expects English.
    AppLanguage::sync(QStringLiteral("en"));

    MyApp app(settings);
    QWidget *window = app.window();
    window->resize(1366, 768);
    window->show();
    EXPECT_EQ(AppNavigator::root(), &app.navigator());
    EXPECT_EQ(app.navigator().currentRoute(), AppRoutes::splash);
    app.navigator().replace(AppRoutes::offlineUsername);
    // After the shell's first probe, so the banner stays up.
    ASSERT_TRUE(test::waitUntil([&] { return app.globals().connectionChecker.listenerCount() == 1; }));
    app.globals().noInternet.setConnected(false);
    app.globals().pendingOrders.showPending(2);
    // The task stays pending while the alert is open, so it is kept here and awaited only after
    // the alert has been answered.
    auto alertTask = AppAlert::show(window, QStringLiteral("Title"), QStringLiteral("Message"), AppAlertType::warning, {});

    QWidget *page = app.navigator().currentPage();
    ASSERT_NE(page, nullptr);
    const QList<AppAlert *> alerts = uitest::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    auto *banner = app.shell()->banner();
    // These pointers are used in every pass, so a switch has to keep the widgets alive and
    // retranslate them in place.
    auto *bannerText = banner->findChild<QLabel *>(QStringLiteral("noInternetBannerText"));
    auto *bannerIcon = banner->findChild<AppIcon *>();
    auto *notification = app.shell()->notification();

    const Texts english{Qt::LeftToRight, QStringLiteral("en"), QStringLiteral("No internet connection"),
                        QStringLiteral("Unsynced orders"), QStringLiteral("Offline mode"), QStringLiteral("Cancel")};
    const Texts arabic{Qt::RightToLeft, QStringLiteral("ar"), QStringLiteral("لا يوجد اتصال بالإنترنت"),
                       QStringLiteral("طلبات غير متزامنة"), QStringLiteral("وضع عدم الاتصال"), QStringLiteral("إلغاء")};
    // Each pass checks first and toggles afterwards, so the sequence is English, Arabic, English.
    // The second English pass shows that switching back works too. The third toggle leaves the app
    // in Arabic, which the end of the test undoes.
    for (const Texts &expected : {english, arabic, english}) {
        EXPECT_EQ(QApplication::layoutDirection(), expected.direction);
        EXPECT_EQ(window->layoutDirection(), expected.direction);
        EXPECT_EQ(alerts.constFirst()->layoutDirection(), expected.direction);
        EXPECT_EQ(AppLanguage::current(), expected.language);
        EXPECT_EQ(bannerText->text(), expected.banner);
        EXPECT_EQ(uitest::labelText(notification, QStringLiteral("pendingOrdersSyncTitle")), expected.pendingTitle);
        EXPECT_EQ(uitest::labelText(page, QStringLiteral("offlineUsernameHeading")), expected.pageTitle);
        EXPECT_EQ(alerts.constFirst()->buttons().constLast()->text(), expected.cancel);
        // Rows read from the start side: the icon leads the text in both directions.
        const bool iconLeft = bannerIcon->geometry().center().x() < bannerText->geometry().center().x();
        EXPECT_EQ(iconLeft, expected.direction == Qt::LeftToRight);
        app.locale().toggle();
    }
    // The last button is Cancel; pressing it closes the alert and lets the pending task finish.
    alerts.constFirst()->buttons().constLast()->click();
    test::await(std::move(alertTask));
    // Leave the process in English for the other tests.
    if (app.locale().state().language() != QLocale::English)
        app.locale().toggle();
}

} // namespace
