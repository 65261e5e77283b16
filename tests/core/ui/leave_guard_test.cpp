#include "core/app_shell/leave_guard.h"
#include "core/localization/s.h"
#include "core/session/sale_activity.h"
#include "core/widgets/app_alert.h"

#include "support/api_test_env.h"
#include "support/await.h"
#include "ui_test_support.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace std::chrono_literals;

namespace {

AppAlert *alertTitled(const QString &title)
{
    for (AppAlert *alert : uitest::visibleAlerts()) {
        if (uitest::labelText(alert, QStringLiteral("appAlertTitle")) == title)
            return alert;
    }
    return nullptr;
}

class LeaveGuardTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (AppAlert *alert : uitest::visibleAlerts())
            delete alert;
    }

    SaleActivity activity;
    std::unique_ptr<QWidget> window = uitest::shownWindow();
};

// Closing the window while a placement prints: the close waits ("Wait"), and goes through by itself
// when the placement ends; "Leave anyway" closes at once. An idle, empty till closes without a word.
TEST_F(LeaveGuardTest, ClosingWhilePlacingWaitsOrLeavesAsChosen)
{
    new AppCloseGuard(window.get(), activity);
    struct Case
    {
        const char *name;
        bool leaveAnyway;
    };
    for (const Case &c : {Case{"wait", false}, Case{"leave anyway", true}}) {
        window->show();
        ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); })) << c.name;
        std::optional<SaleActivity::Hold> hold(activity.holdPlacement());
        window->close();
        AppAlert *question = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (question = alertTitled(S::leaveOrderRunningTitle())) != nullptr; })) << c.name;
        EXPECT_TRUE(window->isVisible()) << c.name;
        EXPECT_EQ(uitest::buttonTexts(question), (QStringList{S::leaveWait(), S::leaveAnyway()})) << c.name;
        if (c.leaveAnyway) {
            QTest::mouseClick(question->buttons().at(1), Qt::LeftButton);
            EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); })) << c.name;
        } else {
            QTest::mouseClick(question->buttons().at(0), Qt::LeftButton);
            // Still printing: the window stays until the placement ends.
            QTest::qWait(50);
            EXPECT_TRUE(window->isVisible()) << c.name;
            hold.reset();
            EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); })) << c.name;
        }
    }
    window->show();
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(uitest::visibleAlerts().isEmpty());
}

// A cart that was never placed: closing asks, "Keep the cart" keeps the window; "Close anyway" closes.
// A placement ending while its question is open answers the question itself.
TEST_F(LeaveGuardTest, ACartNeverPlacedIsNotClosedAwayUnasked)
{
    auto *guard = new AppCloseGuard(window.get(), activity);
    activity.setCart(2, false);
    window->close();
    AppAlert *question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (question = alertTitled(S::closeCartTitle())) != nullptr; }));
    QTest::mouseClick(question->buttons().at(0), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return uitest::visibleAlerts().isEmpty() && !guard->isAsking(); }));
    EXPECT_TRUE(window->isVisible());

    // Placing when the close comes; it ends (the cart emptied) while the first question is open.
    std::optional<SaleActivity::Hold> hold(activity.holdPlacement());
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return alertTitled(S::leaveOrderRunningTitle()) != nullptr; }));
    activity.setCart(1, false);
    hold.reset();
    ASSERT_TRUE(test::waitUntil([&] { return (question = alertTitled(S::closeCartTitle())) != nullptr; }));
    QTest::mouseClick(question->buttons().at(1), Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return !window->isVisible(); }));
}

// Sign-out and the online sign-in ask the same question and go on once the placement ended.
TEST_F(LeaveGuardTest, WaitForSaleAnswersOnceThePlacementEnded)
{
    EXPECT_TRUE(test::await(LeaveGuard::waitForSale(window.get(), activity)));
    std::optional<SaleActivity::Hold> hold(activity.holdPlacement());
    auto waiting = LeaveGuard::waitForSale(window.get(), activity);
    AppAlert *question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (question = alertTitled(S::leaveOrderRunningTitle())) != nullptr; }));
    QTest::mouseClick(question->buttons().at(0), Qt::LeftButton);
    QTimer::singleShot(30, [&hold] { hold.reset(); });
    EXPECT_TRUE(test::await(std::move(waiting)));
    EXPECT_FALSE(activity.isBusy());
}

} // namespace
