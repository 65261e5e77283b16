// A cashier signs a new terminal in on the real window: typed with xdotool, against the demo backend.
#include "e2e_support.h"

#include "support/temp_dir.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Signs in on a fresh client directory, so the client has no earlier registration to fall back on
// and has to pass through every sign-in page.
TEST(SignInE2ETest, TypedCredentialsRegisterTheTerminalAndOpenHome)
{
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run (ctest does)";
    TestTempDir dir;
    // Server and client keep their data in the temporary directory, which is declared first and so
    // is destroyed last, after both of them.
    e2e::DemoServer server(QDir(dir.path()).filePath(QStringLiteral("server")));
    ASSERT_GT(server.port(), 0) << server.output().toStdString();
    e2e::Client client(server.origin(), QDir(dir.path()).filePath(QStringLiteral("client")));
    const std::optional<e2e::Window> window = e2e::waitForClientWindow(20s);
    ASSERT_TRUE(window.has_value()) << client.output().toStdString();
    // The callback photographs the steps on the way: "registration" gets its own file name, any
    // other step is saved as the branch dialog.
    const bool signedIn = e2e::signInNewTerminal(client, *window, QStringLiteral("Front till"), [&](const QString &step) {
        e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry),
                          step == QStringLiteral("registration") ? QStringLiteral("vantro_device_registration")
                                                                 : QStringLiteral("vantro_branch_dialog"));
    });
    ASSERT_TRUE(signedIn) << client.output().toStdString();
    // The whole list is compared, so a skipped, repeated or reordered page fails too.
    EXPECT_EQ(client.routes(), (QStringList{QStringLiteral("/"), QStringLiteral("/login"),
                                            QStringLiteral("/device-registration"), QStringLiteral("/home")}));
    QThread::msleep(1500);
    const QImage shot = e2e::screenshot(e2e::fbdir(), window->geometry);
    // Fatal, because the artefact below needs a real image.
    ASSERT_FALSE(shot.isNull()) << "no Xvfb screen file in " << e2e::fbdir().toStdString();
    EXPECT_TRUE(e2e::saveArtefact(shot, QStringLiteral("vantro_signed_in")));
    EXPECT_TRUE(client.isRunning());
}

} // namespace
