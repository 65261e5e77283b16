/*
 * Exercises AppButton through a shown window: when a press reaches its handler, and how its label
 * gives way to an AppLoading spinner. Enabled state follows from both the handler and the loading
 * flag, and setLoading has to be reversible, bringing the label back and stopping the spinner.
 */
#include "core/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_loading.h"

#include "ui_test_support.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AppButtonTest, PressCallsTheHandlerOnlyWhenOneIsGivenAndNotLoading)
{
    struct Case
    {
        const char *name;
        bool withHandler;
        bool loading;
        bool enabled;
    };
    // All four combinations of handler and loading; only a handler without loading leaves the
    // button enabled.
    for (const Case c : {Case{"ready", true, false, true}, Case{"no handler", false, false, false},
                         Case{"loading", true, true, false}, Case{"loading without handler", false, true, false}}) {
        int presses = 0;
        auto *button = new AppButton(QStringLiteral("Login"), c.withHandler ? std::function<void()>([&] { ++presses; })
                                                                            : std::function<void()>());
        auto window = uitest::shownWindow(button, QSize(400, 200));
        button->setLoading(c.loading);
        QTest::mouseClick(button, Qt::LeftButton);
        button->click();
        // Even a click signal that reaches a loading button does nothing.
        emit button->clicked();
        EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
        // Three presses come from the mouse click, click() and the directly emitted signal. Qt
        // drops the first two on a disabled button, but an emitted signal ignores the enabled
        // state, so the button itself has to hold that one back.
        EXPECT_EQ(presses, c.enabled ? 3 : 0) << c.name;
    }
}

TEST(AppButtonTest, LoadingShowsASmallWhiteSpinnerInPlaceOfTheLabel)
{
    auto *button = new AppButton(QStringLiteral("Sync"), [] {}, AppButtonVariant::primary, 52);
    auto window = uitest::shownWindow(button, QSize(500, 200));
    const auto *spinner = button->findChild<AppLoading *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(button->height(), 52);
    // It spans the width it is given.
    EXPECT_EQ(button->width(), window->width());
    EXPECT_FALSE(spinner->isVisible());

    button->setLoading(true);
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(spinner->size(), QSize(22, 22));
    EXPECT_EQ(spinner->arcColor(), AppColors::color(AppColors::white));
    EXPECT_EQ(spinner->strokeWidth(), 2.0);
    // One pixel of slack, since both centres are rounded to whole pixels.
    EXPECT_LE(std::abs(spinner->geometry().center().x() - button->rect().center().x()), 1);

    button->setLoading(false);
    EXPECT_EQ(button->text(), QStringLiteral("Sync"));
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->isSpinning());
}

} // namespace
