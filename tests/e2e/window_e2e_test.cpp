#include "e2e_support.h"
#include "xwd_screenshot.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

constexpr QRgb primary = 0xFF487397;
constexpr QRgb warning = 0xFFF59E0B;

int warningPixelsAtTheBottom(const QImage &window)
{
    return e2e::countPixels(window, QRect(0, window.height() - 120, window.width(), 120),
                            [](QRgb p) { return e2e::near(p, warning, 24); });
}

TEST(WindowE2ETest, ClientWindowAgainstTheDemoBackendAndItsOfflineBanner)
{
    const QString fbdir = e2e::fbdir();
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run (ctest does)";
    const QImage screen = readXvfbScreen(fbdir);
    ASSERT_FALSE(screen.isNull()) << "no Xvfb screen file in " << fbdir.toStdString()
                                  << " (start Xvfb with -fbdir, as the ctest command does)";

    TestTempDir dir;
    e2e::DemoServer server(QDir(dir.path()).filePath(QStringLiteral("server")));
    ASSERT_GT(server.port(), 0) << server.output().toStdString();
    e2e::Client client(server.origin(), QDir(dir.path()).filePath(QStringLiteral("client")));
    ASSERT_TRUE(client.isRunning()) << client.output().toStdString();

    const std::optional<e2e::Window> window = e2e::waitForClientWindow(20s);
    ASSERT_TRUE(window.has_value()) << client.output().toStdString();
    EXPECT_EQ(e2e::xdotool({QStringLiteral("getwindowname"), window->id}), QStringLiteral("Vantro"));
    // A bare X server has no window manager to maximise it: the window keeps its default size,
    // centred on the screen.
    EXPECT_EQ(window->geometry.size(), QSize(1366, 768));
    EXPECT_EQ(window->geometry.topLeft(), QPoint((screen.width() - 1366) / 2, (screen.height() - 768) / 2));

    // The splash hands over to the login once the configuration is in: a light page with the
    // primary-coloured mark and dark text; online, so no banner.
    ASSERT_TRUE(client.waitForRoute(QStringLiteral("/login"), 20s)) << client.output().toStdString();
    QImage shot;
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            shot = e2e::screenshot(fbdir, window->geometry);
            return e2e::countPixels(shot, shot.rect(), [](QRgb p) { return e2e::near(p, primary, 8); }) > 1000
                   && e2e::countPixels(shot, shot.rect(), [](QRgb p) { return qGray(p) < 60; }) > 200;
        },
        15s));
    QThread::msleep(1500);
    shot = e2e::screenshot(fbdir, window->geometry);
    EXPECT_TRUE(e2e::saveArtefact(shot, QStringLiteral("vantro_login")));
    const int area = shot.width() * shot.height();
    EXPECT_GT(e2e::countPixels(shot, shot.rect(), [](QRgb p) { return qGray(p) > 200; }), area * 8 / 10);
    EXPECT_EQ(warningPixelsAtTheBottom(shot), 0);

    // Without the backend the probes fail and the offline banner comes up at the bottom.
    server.stop();
    ASSERT_TRUE(e2e::waitFor(
        [&] {
            shot = e2e::screenshot(fbdir, window->geometry);
            return warningPixelsAtTheBottom(shot) > 40;
        },
        30s));
    EXPECT_TRUE(e2e::saveArtefact(shot, QStringLiteral("vantro_offline")));
    EXPECT_TRUE(client.isRunning());
}

} // namespace
