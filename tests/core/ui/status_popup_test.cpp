/*
 * Drives the status popup in a shown window and observes it through current(), its geometry, its
 * opacity and its closing flag. Time is real: the tests spin the event loop and compare
 * QElapsedTimer readings with loose bounds. Where a popup is expected to delete itself, a QPointer
 * holds it, because that turns null on deletion while a raw pointer would dangle. The closing test
 * leaves timing aside and checks how labels treat markup in their text.
 */
#include "core/widgets/status_popup.h"

#include "core/widgets/app_alert.h"
#include "core/widgets/plain_text_labels.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class StatusPopupTest : public ::testing::Test
{
protected:
    // Runs before the fixture's window is destroyed, so a leftover popup goes first and cannot
    // show up in the next test through the static current(). Deleting null is fine when none is
    // left.
    void TearDown() override { delete StatusPopup::current(); }

    std::unique_ptr<QWidget> window = uitest::shownWindow(nullptr, QSize(1000, 700));
};

TEST_F(StatusPopupTest, BlankMessageShowsNothingAndLeavesTheCurrentPopup)
{
    const QStringList blanks{QString(), QStringLiteral("   "), QStringLiteral("\n\t ")};
    for (const QString &blank : blanks) {
        StatusPopup::show(blank, window.get());
        EXPECT_EQ(StatusPopup::current(), nullptr) << blank.toStdString();
    }
    // The message is trimmed, so the popup now up reads "Order saved" and gives the second round
    // of blanks something to disturb.
    StatusPopup::show(QStringLiteral("  Order saved  "), window.get());
    QPointer<StatusPopupView> shown = StatusPopup::current();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->message(), QStringLiteral("Order saved"));
    for (const QString &blank : blanks)
        StatusPopup::show(blank, window.get());
    // The same pointer, not closing: a blank message neither replaces the popup nor starts its
    // exit.
    EXPECT_EQ(StatusPopup::current(), shown.data());
    EXPECT_FALSE(shown->isClosing());
}

TEST_F(StatusPopupTest, SlidesInCentredAtTheTopAndFitsNarrowWindows)
{
    struct Case
    {
        int windowWidth;
        int cardWidth;
    };
    // At 1000 wide the card has its full 420; at 400 that cannot fit, so it takes the window's
    // width less one margin on each side.
    for (const Case c : {Case{1000, 420}, Case{400, 400 - 2 * StatusPopupView::margin}}) {
        window->resize(c.windowWidth, 700);
        StatusPopup::show(QStringLiteral("Printer ready"), window.get());
        StatusPopupView *popup = StatusPopup::current();
        ASSERT_NE(popup, nullptr);
        const QRect rest = popup->restingGeometry();
        // It starts above its place and faded, and comes to rest fully opaque.
        EXPECT_LT(popup->y(), rest.y());
        // The test pumps no events between show() and here, so the entrance has barely begun.
        EXPECT_LT(popup->opacity(), 0.5);
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(test::waitUntil([&] { return popup->geometry() == rest && popup->opacity() == 1.0; }, 2s));
        // Rules out a popup that jumps straight to its place.
        EXPECT_GE(clock.elapsed(), 200);
        EXPECT_EQ(rest.y(), StatusPopupView::margin);
        // QRect::center() rounds down: a 420 wide rect starting at 290 ends at 709 and has its
        // centre at 499, against 1000 / 2 = 500. Hence the tolerance of one pixel.
        EXPECT_LE(std::abs(rest.center().x() - c.windowWidth / 2), 1);
        const auto *card = popup->findChild<QFrame *>(QStringLiteral("statusPopupCard"));
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->width(), c.cardWidth) << c.windowWidth;
        // The next width must start from a new entrance, not from replacing this popup.
        delete popup;
    }
}

TEST_F(StatusPopupTest, ClosesAfterTwoSecondsAndRemovesItself)
{
    StatusPopup::show(QStringLiteral("Synced"), window.get());
    QElapsedTimer clock;
    clock.start();
    QPointer<StatusPopupView> popup = StatusPopup::current();
    ASSERT_TRUE(popup);
    // Stops 200 ms short of the two seconds, leaving room for a slow machine.
    test::spin(1800ms);
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->isClosing());
    EXPECT_EQ(StatusPopup::current(), popup.data());
    ASSERT_TRUE(test::waitUntil([&] { return popup.isNull(); }, 3s));
    // Two seconds on screen, then the exit animation.
    EXPECT_GE(clock.elapsed(), 2000 + 150);
    EXPECT_EQ(StatusPopup::current(), nullptr);
}

TEST_F(StatusPopupTest, SecondPopupReplacesTheFirstAtOnceAndShowsForItsOwnTwoSeconds)
{
    StatusPopup::show(QStringLiteral("First"), window.get());
    QPointer<StatusPopupView> first = StatusPopup::current();
    test::spin(1200ms);
    StatusPopup::show(QStringLiteral("Second"), window.get());
    QElapsedTimer clock;
    clock.start();
    // No event loop has run since the second show(), so the first popup must be deleted
    // synchronously; a deferred delete would still leave it here.
    EXPECT_TRUE(first.isNull());
    QPointer<StatusPopupView> second = StatusPopup::current();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->message(), QStringLiteral("Second"));
    EXPECT_EQ(window->findChildren<StatusPopupView *>().size(), 1);
    // Past the first one's two seconds, the second is still up.
    test::spin(1200ms);
    // 1200 + 1200 = 2400 ms after the first show() but only 1200 ms into the second, so a timer
    // carried over from the first would have closed it by now.
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->isClosing());
    ASSERT_TRUE(test::waitUntil([&] { return second.isNull(); }, 3s));
    EXPECT_GE(clock.elapsed(), 2000);
}

TEST_F(StatusPopupTest, TapClosesItEarlyOnce)
{
    StatusPopup::show(QStringLiteral("Tap me"), window.get());
    QPointer<StatusPopupView> popup = StatusPopup::current();
    ASSERT_TRUE(popup);
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(popup.data(), Qt::LeftButton, {}, popup->rect().center());
    EXPECT_TRUE(popup->isClosing());
    // A second tap during the exit must not restart or break it.
    QTest::mouseClick(popup.data(), Qt::LeftButton, {}, popup->rect().center());
    ASSERT_TRUE(test::waitUntil([&] { return popup.isNull(); }, 2s));
    // Below the two seconds of normal display, so only the tap can account for the closing.
    EXPECT_LT(clock.elapsed(), 1500);
    EXPECT_EQ(StatusPopup::current(), nullptr);
}

TEST_F(StatusPopupTest, GoesOverTheRootNavigatorAndNowhereWithoutAnyWindow)
{
    StatusPopup::show(QStringLiteral("Nowhere"), nullptr);
    EXPECT_EQ(StatusPopup::current(), nullptr);

    uitest::RootNavigatorScope root;
    // A window is passed, yet the root navigator's overlay host is expected to win over it.
    StatusPopup::show(QStringLiteral("Over the pages"), window.get());
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->parentWidget(), root.navigator->overlayHost());
}

} // namespace

// Text from a backend (a proxy's error page, a reference) shows as it is, in a popup, an alert or any
// other label; only labels that build their own markup render it.
TEST_F(StatusPopupTest, OutsideTextShowsAsItIsEverywhere)
{
    const QString page = QStringLiteral("<h1>502 Bad Gateway</h1>");
    StatusPopup::show(page, window.get());
    ASSERT_TRUE(StatusPopup::current());
    const QList<QLabel *> popupLabels = StatusPopup::current()->findChildren<QLabel *>();
    ASSERT_FALSE(popupLabels.isEmpty());
    for (const QLabel *label : popupLabels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();

    // The test sets no format on this label. QLabel's own default is AutoText, which would render
    // the heading, so the plain format has to come from the application.
    auto *reference = new QLabel(page, window.get());
    auto *ours = new QLabel(window.get());
    // Opting in comes before the text is set, and only this label gets it.
    PlainTextLabels::allowRichText(ours);
    ours->setText(QStringLiteral("<b>12</b>"));
    reference->show();
    ours->show();
    EXPECT_EQ(reference->textFormat(), Qt::PlainText);
    EXPECT_EQ(ours->textFormat(), Qt::RichText);

    auto *alert = new AppAlert(window.get(), page, page, AppAlertType::error, {}, true);
    // The qualified call picks QWidget's show() over anything AppAlert declares under that name.
    alert->QWidget::show();
    const QList<QLabel *> alertLabels = alert->findChildren<QLabel *>();
    for (const QLabel *label : alertLabels) {
        // The message is escaped into markup of the alert's own; every other label is plain.
        if (label->objectName() == QLatin1String("appAlertMessage"))
            EXPECT_TRUE(label->text().contains(page.toHtmlEscaped()));
        else
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    delete alert;
}
