#include "xwd_screenshot.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

constexpr QRgb primary = 0xFF487397;
constexpr QRgb warning = 0xFFF59E0B;

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(5000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

// The demo backend on a free loopback port, stopped with the test.
class DemoServer
{
public:
    explicit DemoServer(const QString &dataDir)
    {
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(VANTRO_DEMO_SERVER_PATH),
                        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir,
                         QStringLiteral("--quiet")});
        static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/api/v1"));
        waitFor(
            [&] {
                m_process.waitForReadyRead(100);
                m_output += QString::fromUtf8(m_process.readAll());
                const QRegularExpressionMatch match = listening.match(m_output);
                if (match.hasMatch())
                    m_port = match.captured(1).toInt();
                return m_port > 0 || m_process.state() == QProcess::NotRunning;
            },
            15000);
    }
    ~DemoServer() { stop(); }

    int port() const { return m_port; }
    QString output() const { return m_output; }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

private:
    QProcess m_process;
    QString m_output;
    int m_port = 0;
};

struct WindowInfo
{
    QString id;
    QRect geometry;
};

std::optional<WindowInfo> findClientWindow()
{
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QStringLiteral("^Vantro$")})
                                .split(u'\n', Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return std::nullopt;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ids.constFirst()});
    QHash<QString, int> values;
    for (const QString &line : shell.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    return WindowInfo{ids.constFirst(), QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                                             values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")))};
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match)
{
    int count = 0;
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

int warningPixelsAtTheBottom(const QImage &window)
{
    return countPixels(window, QRect(0, window.height() - 120, window.width(), 120),
                       [](QRgb p) { return near(p, warning, 24); });
}

TEST(WindowE2ETest, ClientWindowAgainstTheDemoBackendAndItsOfflineBanner)
{
    const QString fbdir = qEnvironmentVariable("VANTRO_E2E_FBDIR");
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run (ctest does)";
    const QImage screen = readXvfbScreen(fbdir);
    ASSERT_FALSE(screen.isNull()) << "no Xvfb screen file in " << fbdir.toStdString()
                                  << " (start Xvfb with -fbdir, as the ctest command does)";

    TestTempDir dir;
    DemoServer server(QDir(dir.path()).filePath(QStringLiteral("server")));
    ASSERT_GT(server.port(), 0) << server.output().toStdString();

    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client opens a real window on the virtual display, not the tests' offscreen platform.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("VANTRO_API_BASE_URL"), origin + QStringLiteral("/api/v1"));
    for (const char *probe : {"VANTRO_PROBE_URL_1", "VANTRO_PROBE_URL_2", "VANTRO_PROBE_URL_3"})
        environment.insert(QString::fromLatin1(probe), origin + QStringLiteral("/"));
    environment.insert(QStringLiteral("VANTRO_DATABASE_DIR"), QDir(dir.path()).filePath(QStringLiteral("client")));
    QProcess client;
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral(VANTRO_CLIENT_PATH), {});
    ASSERT_TRUE(client.waitForStarted(10000));
    struct Stop
    {
        QProcess &process;
        ~Stop()
        {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(2000);
        }
    } stopClient{client};

    std::optional<WindowInfo> window;
    ASSERT_TRUE(waitFor([&] { return (window = findClientWindow()).has_value() && window->geometry.width() > 1; }, 20000))
        << QString::fromUtf8(client.readAll()).toStdString();
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), window->id}), QStringLiteral("Vantro"));
    // A bare X server has no window manager to maximise it: the window keeps its default size,
    // centred on the screen.
    EXPECT_EQ(window->geometry.size(), QSize(1366, 768));
    EXPECT_EQ(window->geometry.topLeft(), QPoint((screen.width() - 1366) / 2, (screen.height() - 768) / 2));

    // The splash page: white, with the primary-coloured mark and dark text; online, so no banner.
    QImage shot;
    ASSERT_TRUE(waitFor(
        [&] {
            shot = readXvfbScreen(fbdir).copy(window->geometry);
            return countPixels(shot, shot.rect(), [](QRgb p) { return near(p, primary, 8); }) > 1000
                   && countPixels(shot, shot.rect(), [](QRgb p) { return qGray(p) < 60; }) > 200;
        },
        15000));
    QThread::msleep(1500);
    shot = readXvfbScreen(fbdir).copy(window->geometry);
    const QString splashPath = QStringLiteral(VANTRO_E2E_OUTPUT_DIR "/vantro_splash.png");
    EXPECT_TRUE(shot.save(splashPath));
    const int area = shot.width() * shot.height();
    EXPECT_GT(countPixels(shot, shot.rect(), [](QRgb p) { return p == qRgb(255, 255, 255); }), area * 8 / 10);
    EXPECT_EQ(warningPixelsAtTheBottom(shot), 0);

    // Without the backend the probes fail and the offline banner comes up at the bottom.
    server.stop();
    ASSERT_TRUE(waitFor(
        [&] {
            shot = readXvfbScreen(fbdir).copy(window->geometry);
            return warningPixelsAtTheBottom(shot) > 40;
        },
        30000));
    EXPECT_TRUE(shot.save(QStringLiteral(VANTRO_E2E_OUTPUT_DIR "/vantro_offline.png")));
    EXPECT_EQ(client.state(), QProcess::Running);
}

} // namespace
