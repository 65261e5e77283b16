// The sign-in on screen against the demo backend process: login, branch dialog, registration, home.
#include "auth_screens_env.h"
#include "support/demo_backend.h"

#include "core/localization/s.h"
#include "core/routing/app_routes.h"
#include "core/widgets/app_button.h"
#include "presentation/auth/loading_overlay.h"
#include "presentation/auth/select_branch_dialog.h"
#include "presentation/device_registration/device_registration_screen.h"
#include "presentation/login/login_screen.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using test::AuthScreensEnv;
using test::DemoBackend;

namespace {

// Looks the field up by its object name, the given name plus "Edit", and types over what it held.
// The key clicks go through the widget like a cashier's typing, so its input handling runs too.
// The helper returns void because a fatal gtest assertion needs that.
void typeInto(QWidget *screen, const QString &fieldName, const QString &text)
{
    auto *field = screen->findChild<QLineEdit *>(fieldName + QStringLiteral("Edit"));
    ASSERT_NE(field, nullptr) << fieldName.toStdString();
    field->clear();
    QTest::keyClicks(field, text);
}

TEST(SignInScreensDemoTest, ANewTerminalPicksABranchIsNamedAndReachesHome)
{
    // Declared before the screens, so it is destroyed after them and the address they were given
    // stays served for as long as they exist.
    DemoBackend backend;
    AuthScreensEnv screens(backend.baseUrl(), true, test::newFingerprint());

    screens.open(AppRoutes::splash);
    auto *login = screens.waitForPage<LoginScreen>();
    ASSERT_NE(login, nullptr);
    typeInto(login, QStringLiteral("loginCompanyCode"), DemoBackend::companyCode);
    typeInto(login, QStringLiteral("loginUserName"), DemoBackend::manager);
    typeInto(login, QStringLiteral("loginPassword"), DemoBackend::password);
    QTest::keyClick(login->findChild<QLineEdit *>(QStringLiteral("loginPasswordEdit")), Qt::Key_Return);

    // Two active branches: the dialog, with the first one selected.
    SelectBranchDialog *dialog = nullptr;
    // The predicate also stores what it finds, so the dialog pointer is set once the wait
    // succeeds.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = screens.window->findChild<SelectBranchDialog *>()) != nullptr; },
                                std::chrono::seconds(15)));
    // The overlay was over the window while the branches were fetched, and is gone before the dialog.
    const auto *overlay = screens.window->findChild<LoadingOverlay *>();
    // Both a deleted and a merely hidden overlay pass here, since a widget may linger for a while
    // before its deletion.
    EXPECT_TRUE(overlay == nullptr || !overlay->isVisible());
    const QList<QWidget *> cards = dialog->findChildren<QWidget *>(QStringLiteral("selectBranchCard"));
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(dialog->selectedId(), 1);
    // The second card replaces the preselected branch 1, so the branch 2 checked at the end can
    // only come from this click.
    QTest::mouseClick(cards.at(1), Qt::LeftButton);
    QTest::mouseClick(dialog->findChild<AppButton *>(QStringLiteral("selectBranchContinue")), Qt::LeftButton);

    auto *registration = screens.waitForPage<DeviceRegistrationScreen>();
    ASSERT_NE(registration, nullptr);
    // The stack holds registration alone, so there is no login page beneath it to go back to.
    EXPECT_EQ(screens.navigator->routeStack(), QStringList{AppRoutes::deviceRegistration});

    // A blank name is refused on the spot. "Try again" cannot make a blank name valid: it closes the
    // alert and leaves the cashier in the field (re-sending would only bring the same alert back).
    typeInto(registration, QStringLiteral("deviceRegistrationDeviceName"), QStringLiteral("   "));
    registration->submit();
    AppAlert *alert = test::waitForAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(test::alertTitle(alert), S::deviceRegistrationFailureTitle());
    EXPECT_EQ(test::alertMessage(alert), S::deviceRegistrationValidationMessage());
    EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::tryAgain()});
    ASSERT_TRUE(test::press(alert, S::tryAgain()));
    EXPECT_TRUE(test::waitForAlerts(0).isEmpty());
    auto *nameField = registration->findChild<QLineEdit *>(QStringLiteral("deviceRegistrationDeviceNameEdit"));
    // Asks the window for its focus widget instead of asking the field whether it has focus,
    // because that answer does not depend on the window being active.
    EXPECT_TRUE(test::waitUntil([&] { return screens.window->focusWidget() == nameField; }));

    // The three blanks are cleared first, so the name sent is exactly "Front till".
    typeInto(registration, QStringLiteral("deviceRegistrationDeviceName"), QStringLiteral("Front till"));
    QTest::keyClick(nameField, Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return screens.route() == AppRoutes::home; }, std::chrono::seconds(20)));
    EXPECT_EQ(screens.navigator->routeStack(), QStringList{AppRoutes::home});
    EXPECT_EQ(screens.navigator->currentPage()->objectName(), QStringLiteral("homeArrival"));
    // Runs the pending deferred deletions. Without this, an overlay already dismissed but not yet
    // destroyed would still be found by the next check.
    test::flushDeletes();
    EXPECT_EQ(screens.window->findChild<LoadingOverlay *>(), nullptr);
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    EXPECT_EQ(screens.env.session.branch(), (BranchSelectionEntity{2, QStringLiteral("Airport")}));
    EXPECT_EQ(screens.env.session.login()->user.name, QStringLiteral("Maya Manager"));
    // The home route is reached with the menu already stored, not just with the page shown.
    EXPECT_TRUE(test::await(screens.env.menu.hasCachedCatalog()));
}

} // namespace
