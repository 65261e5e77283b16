/*
 * Checks how update announcements appear over the application: a required one as a barrier that
 * blocks the page, an optional one as a card that can be put away. The tests hand an announcement
 * to the controller, which the overlay follows at once, and then read the widgets or press their
 * buttons. Download links end up in a recording opener instead of a browser, and a button on the
 * page underneath counts the clicks that get through. A required update wins over an optional one,
 * whichever of them comes first.
 */
#include "core/app_shell/app_update_overlay.h"
#include "core/app_update/app_update_controller.h"
#include "core/localization/s.h"
#include "core/utils/url_launcher_helper.h"
#include "core/widgets/pos_key_scope.h"

#include "support/api_test_env.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The two flags are set as opposites, so an announcement is either required or optional, never
// both or neither.
AppUpdateInfo announcement(bool force, QString latest, QString url = QStringLiteral("https://downloads.example.test/pos.exe"))
{
    return AppUpdateInfo{.forceUpdate = force,
                         .updateAvailable = !force,
                         .latestVersion = std::move(latest),
                         .currentVersion = QStringLiteral("1.0.0"),
                         .downloadUrl = std::move(url)};
}

class AppUpdateOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The opener is process-wide. This one records the address and reports success, so
        // pressing a download button leaves the test process alone.
        UrlLauncherHelper::setOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return true;
        });
        auto *content = new QWidget;
        contentButton = new QPushButton(QStringLiteral("Place order"), content);
        contentButton->setGeometry(20, 20, 200, 40);
        // Counts the clicks that reach the page, which shows whether the overlay lets the user
        // work.
        QObject::connect(contentButton, &QPushButton::clicked, [this] { ++contentClicks; });
        overlay = new AppUpdateOverlay(content, updates);
        window = uitest::shownWindow(overlay, QSize(1200, 800));
    }
    // The opener captures this fixture, so it must be removed before the fixture is destroyed.
    void TearDown() override { UrlLauncherHelper::setOpener({}); }

    // Declared before window, so it is destroyed after it, and the overlay never outlives the
    // controller it listens to.
    AppUpdateController updates;
    AppUpdateOverlay *overlay = nullptr;
    QPushButton *contentButton = nullptr;
    int contentClicks = 0;
    QStringList opened;
    std::unique_ptr<QWidget> window;
};

TEST_F(AppUpdateOverlayTest, RequiredUpdateBlocksEverythingWithOneWayOut)
{
    updates.handle(announcement(true, QStringLiteral("3")));
    ASSERT_TRUE(overlay->isBlocking());
    EXPECT_TRUE(overlay->barrier()->isVisible());
    EXPECT_EQ(overlay->barrier()->geometry(), overlay->rect());
    EXPECT_FALSE(overlay->child()->isEnabled());
    // The click is sent to the button itself, not to a point on the screen. It therefore tests
    // that the page is disabled, and not merely that the barrier covers it.
    QTest::mouseClick(contentButton, Qt::LeftButton);
    EXPECT_EQ(contentClicks, 0);

    QFrame *alert = overlay->requiredAlert();
    EXPECT_LE(alert->width(), 400);
    EXPECT_LE(std::abs(alert->geometry().center().x() - overlay->width() / 2), 1);
    EXPECT_EQ(uitest::labelText(alert, QStringLiteral("forceUpdateTitle")), S::forceUpdateTitle());
    EXPECT_EQ(uitest::labelText(alert, QStringLiteral("forceUpdateMessage")), S::forceUpdateMessage(QStringLiteral("3")));
    const QList<QPushButton *> buttons = alert->findChildren<QPushButton *>();
    // One push button and no tool button: the download is the single control, with no "Not now"
    // and no close button.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(alert->findChildren<QToolButton *>().isEmpty());
    QTest::mouseClick(buttons.constFirst(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://downloads.example.test/pos.exe")});
    // Opening the download changes nothing on screen.
    EXPECT_TRUE(overlay->barrier()->isVisible());

    // A later optional announcement changes nothing either.
    updates.handle(announcement(false, QStringLiteral("4")));
    // A required update sticks. The later optional one neither lifts the barrier nor opens the
    // card, and the message keeps naming version 3.
    EXPECT_TRUE(overlay->barrier()->isVisible());
    EXPECT_FALSE(overlay->optionalCard()->isVisible());
    EXPECT_EQ(uitest::labelText(alert, QStringLiteral("forceUpdateMessage")), S::forceUpdateMessage(QStringLiteral("3")));
}

TEST_F(AppUpdateOverlayTest, OptionalCardSitsBottomLeftInBothDirectionsAndCanBePutAway)
{
    // The second pass repeats the announcement that the first one dismissed, so it also relies on
    // a dismissal not being remembered.
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        window->setLayoutDirection(direction);
        updates.handle(announcement(false, QStringLiteral("1.2.0")));
        QFrame *card = overlay->optionalCard();
        ASSERT_TRUE(card->isVisible()) << direction;
        EXPECT_FALSE(overlay->barrier()->isVisible());
        EXPECT_TRUE(overlay->child()->isEnabled());
        EXPECT_EQ(card->width(), AppUpdateOverlay::cardWidth);
        // The same x in both directions: the card keeps to the physical left edge and is not
        // mirrored for right-to-left.
        EXPECT_EQ(card->x(), 16) << direction;
        // In an overlay 800 high the card's bottom() must be 783, as 800 - 783 - 1 = 16.
        EXPECT_EQ(overlay->height() - card->geometry().bottom() - 1, 16) << direction;
        EXPECT_EQ(uitest::labelText(card, QStringLiteral("optionalUpdateSubtitle")), QStringLiteral("v1.0.0 → v1.2.0"));
        QTest::mouseClick(contentButton, Qt::LeftButton);

        // Opening the download leaves the card in place, so "Not now" is still there to be pressed
        // in the next step.
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("optionalUpdateButton")), Qt::LeftButton);
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("optionalUpdateNotNow")), Qt::LeftButton);
        EXPECT_FALSE(card->isVisible());
        // Putting the card away clears the announcement in the controller too, not just the
        // widget.
        EXPECT_FALSE(updates.optionalUpdate().has_value());
    }
    // One click on the page and one download in each of the two passes: unlike the barrier, the
    // card does not block the page.
    EXPECT_EQ(contentClicks, 2);
    EXPECT_EQ(opened.size(), 2);

    // The same announcement comes back after "Not now"; the close button puts it away too.
    updates.handle(announcement(false, QStringLiteral("1.2.0")));
    ASSERT_TRUE(overlay->optionalCard()->isVisible());
    QTest::mouseClick(overlay->optionalCard()->findChild<QToolButton *>(QStringLiteral("optionalUpdateClose")), Qt::LeftButton);
    EXPECT_FALSE(overlay->optionalCard()->isVisible());
}

TEST_F(AppUpdateOverlayTest, RequiredUpdateReplacesAnOptionalCard)
{
    updates.handle(announcement(false, QStringLiteral("1.2.0")));
    ASSERT_TRUE(overlay->optionalCard()->isVisible());
    updates.handle(announcement(true, QStringLiteral("2.0.0")));
    EXPECT_FALSE(overlay->optionalCard()->isVisible());
    EXPECT_TRUE(overlay->barrier()->isVisible());
    EXPECT_EQ(uitest::labelText(overlay->requiredAlert(), QStringLiteral("forceUpdateMessage")),
              S::forceUpdateMessage(QStringLiteral("2.0.0")));
}

// The barrier is modal: keys do not reach the screen under it, and dialogs or popups (windows of
// their own) do not stay above it, whether they were open before it came or are opened afterwards.
TEST_F(AppUpdateOverlayTest, RequiredUpdateTakesTheKeysAndPutsAwayDialogsAboveIt)
{
    QWidget *content = overlay->child();
    QStringList fired;
    auto *scope = new PosKeyScope(content);
    scope->setBindings({{PosShortcut::key(Qt::Key_F9, QStringLiteral("F9")), [&] { fired.append(QStringLiteral("F9")); }},
                        {PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Delete"), true),
                         [&] { fired.append(QStringLiteral("Ctrl+Delete")); }}});
    // Keys go to the widget that has the focus, as with a real keyboard, so the result depends on
    // where the overlay has moved the focus.
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(target, key, modifiers);
    };
    window->activateWindow();
    // Focus needs an active window, and this sets one without relying on the window system to do
    // it.
    QApplication::setActiveWindow(window.get());
    // Proves that the binding works before the barrier comes. Without this step an unchanged list
    // later on would prove nothing.
    press(Qt::Key_F9);
    ASSERT_EQ(fired, QStringList{QStringLiteral("F9")});

    auto *before = new QDialog(window.get());
    before->setModal(true);
    // open() returns at once, where exec() would block the test in a loop of its own.
    before->open();
    ASSERT_EQ(QApplication::activeModalWidget(), before);

    updates.handle(announcement(true, QStringLiteral("3")));
    EXPECT_FALSE(before->isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // With the focus on the alert's button, the next key presses start inside the barrier and not
    // in the page that holds the bindings.
    EXPECT_TRUE(overlay->requiredAlert()->findChild<QPushButton *>()->hasFocus());
    press(Qt::Key_F9);
    press(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F9")});

    // A flow that was already running opens its dialog now: it does not stay.
    auto *after = new QDialog(window.get());
    after->setModal(true);
    after->open();
    // A dialog opened under an existing barrier may be closed a little later, so this waits up to
    // 2 seconds, while the one open before was gone as soon as handle() returned.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !after->isVisible(); }, 2000));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    press(Qt::Key_F9);
    EXPECT_EQ(fired, QStringList{QStringLiteral("F9")});

    // The one way out still works.
    QTest::mouseClick(overlay->requiredAlert()->findChild<QPushButton *>(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1);
    // The dialogs were hidden, not deleted. Deleting them here takes them out of the window's
    // children before the window is destroyed.
    delete before;
    delete after;
}

} // namespace
