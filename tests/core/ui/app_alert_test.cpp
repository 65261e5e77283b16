/*
 * Drives the alert dialog, and the no-internet handler that prompts through it, with real widgets
 * and simulated clicks. The usual path is to start a coroutine that stays pending while an alert
 * is on screen, find the alert among the visible ones, press a button and await the task for its
 * result. That result is the index of the pressed action, or nullopt for "Cancel" and for an alert
 * destroyed along with its window. The lookup is not tied to a window, so both fixtures delete
 * leftover alerts after a test; one left open would spoil the count in the next.
 */
#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/app_icon.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Gives null for two or more alerts as well as for none, so a non-null result also proves that no
// second alert is open.
AppAlert *onlyAlert()
{
    const QList<AppAlert *> alerts = uitest::visibleAlerts();
    return alerts.size() == 1 ? alerts.constFirst() : nullptr;
}

class AppAlertTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test with its alert still open. This runs before the window
        // member is destroyed, so an alert is deleted while its parent exists and Qt unlinks it;
        // the window cannot delete it a second time.
        for (AppAlert *alert : uitest::visibleAlerts())
            delete alert;
    }

    // gtest builds a new fixture object for each test, so the alerts get a fresh parent every
    // time.
    std::unique_ptr<QWidget> window = uitest::shownWindow();
};

TEST_F(AppAlertTest, ShowsTitleMessageAndButtonsInOrderWithCancelLast)
{
    struct Case
    {
        AppAlertType type;
        QString icon;
    };
    // Each pass has to close its alert: if the first were still visible, onlyAlert() would return
    // null in the second.
    for (const Case &c : {Case{AppAlertType::warning, QStringLiteral("warning")}, Case{AppAlertType::error, QStringLiteral("error")}}) {
        // The last argument is left out here, and "Cancel" then follows the two actions as a third
        // button. The tests below that pass false get no "Cancel" as long as there is an action.
        auto task = AppAlert::show(window.get(), QStringLiteral("No internet connection"), QStringLiteral("Try later."),
                                   c.type,
                                   {AppAlertAction{QStringLiteral("Continue Offline"), {}, false},
                                    AppAlertAction{QStringLiteral("Try again"), {}, true}});
        AppAlert *alert = onlyAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_TRUE(alert->isModal());
        EXPECT_EQ(alert->parentWidget(), window.get());
        EXPECT_EQ(uitest::labelText(alert, QStringLiteral("appAlertTitle")), QStringLiteral("No internet connection"));
        EXPECT_EQ(alert->findChild<QLabel *>(QStringLiteral("appAlertMessage"))->accessibleName(), QStringLiteral("Try later."));
        EXPECT_EQ(uitest::buttonTexts(alert), (QStringList{QStringLiteral("Continue Offline"), QStringLiteral("Try again"), S::alertCancel()}));
        const auto *icon = alert->findChild<AppIcon *>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->name(), c.icon);
        // The buttons sit at the end side of their row, the actions first.
        const QList<QPushButton *> buttons = alert->buttons();
        EXPECT_LT(buttons.at(0)->x(), buttons.at(1)->x());
        EXPECT_LT(buttons.at(1)->x(), buttons.at(2)->x());
        // right() is x + width - 1, so the difference is one more than the real gap: a limit of 32
        // allows at most 31 free pixels after the last button.
        EXPECT_LE(alert->width() - buttons.at(2)->geometry().right(), 32);
        // No label is cut, even when three buttons need more than the usual 400.
        for (const QPushButton *button : buttons)
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        QTest::mouseClick(alert->buttons().last(), Qt::LeftButton);
        // "Cancel" has no index, so it comes back as nullopt and cannot be mistaken for action 0.
        EXPECT_EQ(test::await(std::move(task)), std::nullopt);
    }
}

TEST_F(AppAlertTest, ActionRunsItsHandlerFirstThenCloses)
{
    QList<int> calls;
    bool openDuringHandler = false;
    auto task = AppAlert::show(window.get(), QStringLiteral("Log out?"), QStringLiteral("Sure?"), AppAlertType::warning,
                               {AppAlertAction{QStringLiteral("Stay"), [&] { calls.append(0); }, false},
                                AppAlertAction{QStringLiteral("Log out"),
                                               [&] {
                                                   calls.append(1);
                                                   // Sampled inside the handler, which is the one
                                                   // moment that can tell "handler, then close" from
                                                   // "close, then handler".
                                                   openDuringHandler = !uitest::visibleAlerts().isEmpty();
                                               },
                                               true}});
    // The alert deletes itself after closing. QPointer turns null when that happens, where a plain
    // pointer would dangle in the last check.
    QPointer<AppAlert> alert = onlyAlert();
    ASSERT_TRUE(alert);
    QTest::mouseClick(alert->buttons().at(1), Qt::LeftButton);
    // Index 1 is "Log out", the second action in the list; "Stay" would have given 0 and put 0
    // into calls.
    EXPECT_EQ(test::await(std::move(task)), std::optional<int>(1));
    EXPECT_EQ(calls, QList<int>{1});
    EXPECT_TRUE(openDuringHandler);
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    // Deletion may come later than the end of the task, so it is waited for instead of being
    // checked at once.
    EXPECT_TRUE(test::waitUntil([&] { return alert.isNull(); }));
}

TEST_F(AppAlertTest, OnlyItsButtonsCloseIt)
{
    bool retried = false;
    auto task = AppAlert::show(window.get(), QStringLiteral("No internet connection"), QStringLiteral("Offline."),
                               AppAlertType::warning, {AppAlertAction{QStringLiteral("Try again"), [&] { retried = true; }, true}},
                               false);
    AppAlert *alert = onlyAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(uitest::buttonTexts(alert), QStringList{QStringLiteral("Try again")});
    // One short button fits the usual width; the three buttons in the first test may need more.
    EXPECT_EQ(alert->width(), 400);

    // Three ways to dismiss a dialog without pressing a button. The 50 ms of event loop afterwards
    // give a deferred close the time to show itself before the checks.
    QTest::keyClick(alert, Qt::Key_Escape);
    alert->close();
    alert->reject();
    test::spin(50ms);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_FALSE(task.isReady());

    QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(task)), std::optional<int>(0));
    EXPECT_TRUE(retried);

    // Without any action there would be no way out: "Cancel" stays.
    auto bare = AppAlert::show(window.get(), QStringLiteral("Oops"), QString(), AppAlertType::error, {}, false);
    ASSERT_NE(onlyAlert(), nullptr);
    EXPECT_EQ(uitest::buttonTexts(onlyAlert()), QStringList{S::alertCancel()});
    QTest::mouseClick(onlyAlert()->buttons().constFirst(), Qt::LeftButton);
    EXPECT_EQ(test::await(std::move(bare)), std::nullopt);
}

TEST_F(AppAlertTest, WaitingEndsWhenTheWindowGoesAwayWithTheAlert)
{
    auto task = AppAlert::show(window.get(), QStringLiteral("Branch"), QStringLiteral("Failed."), AppAlertType::error,
                               {AppAlertAction{QStringLiteral("OK"), {}, true}}, false);
    ASSERT_NE(onlyAlert(), nullptr);
    // The alert is a child of the window and dies with it, with no button pressed. The waiting
    // coroutine must still be resumed, here within 2 seconds, or its caller would hang for good.
    window.reset();
    EXPECT_EQ(test::await(std::move(task), 2s), std::nullopt);
}

class NoInternetHandlerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (AppAlert *alert : uitest::visibleAlerts())
            delete alert;
    }

    // Builds a check with a fixed answer. A QCoro task starts running at once and this one never
    // suspends, so it is already finished when the handler receives it.
    static NoInternetHandler::CatalogCheck catalogStored(bool stored)
    {
        return [stored]() -> QCoro::Task<bool> { co_return stored; };
    }
};

TEST_F(NoInternetHandlerTest, TwoFailedActionsInARowShowOnePrompt)
{
    // The handler needs a root page to prompt on; the last test shows that without one it returns
    // at once and shows nothing.
    uitest::RootNavigatorScope root;
    NoInternetHandler handler(catalogStored(false));
    int retries = 0;
    auto first = handler.handleAction([&] { ++retries; });
    // The second retry adds 100, so a wrong run would be visible in the sum: 1 means the first
    // handler ran once, 101 that both ran.
    auto second = handler.handleAction([&] { retries += 100; });
    // While a prompt is open another failure is dropped, not queued: its task is finished at once
    // and its retry never runs.
    EXPECT_TRUE(second.isReady());
    ASSERT_EQ(uitest::visibleAlerts().size(), 1);
    AppAlert *alert = onlyAlert();
    EXPECT_EQ(alert->type(), AppAlertType::warning);
    EXPECT_EQ(uitest::labelText(alert, QStringLiteral("appAlertTitle")), S::noInternetTitle());
    EXPECT_EQ(uitest::buttonTexts(alert), QStringList{S::tryAgain()});
    EXPECT_TRUE(handler.isShowing());

    QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
    test::await(std::move(first));
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(handler.isShowing());

    // Once closed, the next failure may prompt again.
    auto third = handler.handleAction([] {});
    EXPECT_EQ(uitest::visibleAlerts().size(), 1);
    EXPECT_TRUE(handler.isShowing());
}

TEST_F(NoInternetHandlerTest, StartUpOffersOfflineModeOnlyWithAStoredCatalog)
{
    struct Case
    {
        bool stored;
        QString title;
        QStringList buttons;
        QString firstPressed;
    };
    // The first button differs between the cases: with a stored catalog it is the offline one,
    // without it "Try again" is the sole button. Pressing the first therefore checks both
    // callbacks.
    const QList<Case> cases{
        {true, S::noInternetTitle(), {S::continueOffline(), S::tryAgain()}, QStringLiteral("offline")},
        {false, S::offlineNotAvailableTitle(), {S::tryAgain()}, QStringLiteral("retry")},
    };
    for (const Case &c : cases) {
        uitest::RootNavigatorScope root;
        NoInternetHandler handler(catalogStored(c.stored));
        QString pressed;
        auto task = handler.handleBoot([&] { pressed = QStringLiteral("offline"); }, [&] { pressed = QStringLiteral("retry"); });
        // The title and buttons depend on the catalog check, so the prompt comes after its answer
        // and has to be waited for.
        ASSERT_TRUE(test::waitUntil([] { return uitest::visibleAlerts().size() == 1; })) << c.stored;
        AppAlert *alert = onlyAlert();
        EXPECT_EQ(uitest::labelText(alert, QStringLiteral("appAlertTitle")), c.title);
        EXPECT_EQ(uitest::buttonTexts(alert), c.buttons);
        QTest::mouseClick(alert->buttons().constFirst(), Qt::LeftButton);
        test::await(std::move(task));
        EXPECT_EQ(pressed, c.firstPressed);
        EXPECT_FALSE(handler.isShowing());
    }
}

TEST_F(NoInternetHandlerTest, NothingIsShownWithoutARootPageOrAfterTheScreenWentAway)
{
    // No root page exists yet at this point, so the scope below must not be moved above this part.
    NoInternetHandler early(catalogStored(true));
    auto action = early.handleAction([] {});
    EXPECT_TRUE(action.isReady());
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    EXPECT_FALSE(early.isShowing());

    uitest::RootNavigatorScope root;
    // The delay keeps the check unanswered long enough to delete the screen in between.
    NoInternetHandler handler([]() -> QCoro::Task<bool> {
        co_await QCoro::sleepFor(100ms);
        co_return true;
    });
    auto *screen = new QWidget;
    auto task = handler.handleBoot([] {}, [] {}, screen);
    // The handler counts as showing from the start of the check, before any alert exists, and must
    // clear that again when it gives up.
    EXPECT_TRUE(handler.isShowing());
    delete screen;
    test::await(std::move(task));
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
    EXPECT_FALSE(handler.isShowing());
}

} // namespace
