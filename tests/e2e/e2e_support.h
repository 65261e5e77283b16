#pragma once

#include <QHash>
#include <QImage>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TestTempDir;

// Building blocks of the real-window tests: the demo backend and the client as child processes, the
// client's window on the virtual X server, keyboard and mouse through xdotool, and screenshots.
namespace e2e {

// Runs the test's event loop (and sleeps a little) until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout);

// Runs xdotool and gives its output, trimmed (empty when it failed or took too long).
QString xdotool(const QStringList &arguments);

// The demo backend on a free loopback port with its own data folder; stopped with the object.
class DemoServer
{
public:
    // `port` 0: a free one. A large catalog takes a while to seed on the first start: `startTimeout`
    // allows for that.
    explicit DemoServer(const QString &dataDir, QStringList extraArguments = {}, int port = 0,
                        std::chrono::milliseconds startTimeout = std::chrono::seconds(15));
    ~DemoServer();
    DemoServer(const DemoServer &) = delete;
    DemoServer &operator=(const DemoServer &) = delete;

    // 0 when it did not come up.
    int port() const { return m_port; }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString output() const { return m_output; }
    void stop();

private:
    QProcess m_process;
    QString m_output;
    int m_port = 0;
};

// The CUPS PDF queue of scripts/cups_queue.sh (VANTRO_CUPS_QUEUE, else "VantroReceipts").
QString receiptQueue();

// The vantro executable on the X display against a backend, with its database in `dataDir` and
// the route trace on, so the test can tell which screen it is on. Stopped with the object.
class Client
{
public:
    // `extraEnvironment` is added to (and overrides) the client's environment.
    Client(const QString &backendOrigin, const QString &dataDir,
           const QString &deviceFingerprint = QStringLiteral("e2e-terminal"),
           const QHash<QString, QString> &extraEnvironment = {});
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    // The UI probe file it writes (see Probe).
    QString probePath() const { return m_probePath; }
    // Everything it printed so far.
    QString output();
    // Routes opened so far, in order.
    QStringList routes();
    bool waitForRoute(const QString &route, std::chrono::milliseconds timeout);
    // Waits for the client to end by itself; answers whether it did.
    bool waitForExit(std::chrono::milliseconds timeout);
    int exitCode() const { return m_process.exitCode(); }
    bool crashed() const { return m_process.exitStatus() == QProcess::CrashExit; }

private:
    QProcess m_process;
    QString m_output;
    QString m_probePath;
};

// Reads the client's UI probe file (VANTRO_UI_PROBE): where its named widgets are and what they show.
class Probe
{
public:
    explicit Probe(QString path) : m_path(std::move(path)) {}

    // The probe's environment for Client.
    QHash<QString, QString> environment() const { return {{QStringLiteral("VANTRO_UI_PROBE"), m_path}}; }
    // The latest snapshot (empty until the client wrote one).
    QJsonObject read() const;
    QString route() const;
    // The object name of the open modal dialog, empty when none.
    QString modal() const;
    // Visible widgets named `name`, each {"rect": [x, y, w, h], "text"}.
    QList<QJsonObject> widgets(const QString &name) const;
    // The visible rows of the list named `name`.
    QList<QJsonObject> items(const QString &name) const;
    bool waitUntil(const std::function<bool(const Probe &)> &done, std::chrono::milliseconds timeout) const;

    static QPoint centre(const QJsonObject &entry);

private:
    QString m_path;
};

// A left click at a screen position.
void click(const QPoint &position);

struct Window
{
    QString id;
    QRect geometry;
};

// A visible top-level window whose title is `title`, once it has a real size.
std::optional<Window> waitForWindow(const QString &title, std::chrono::milliseconds timeout);
// The client's main window ("Vantro").
std::optional<Window> waitForClientWindow(std::chrono::milliseconds timeout);

// Keyboard input goes to `window`.
void focus(const Window &window);
// Types text (and Return/Tab with key()) into whatever has the keyboard focus.
void type(const QString &text);
void key(const QString &keyName);

// The window's area of the Xvfb screen (started with -fbdir, see VANTRO_E2E_FBDIR); null when absent.
QImage screenshot(const QString &fbdir, const QRect &area);
QString fbdir();
// Saves `image` as <build>/tests/e2e/<name>.png; answers whether it was written.
bool saveArtefact(const QImage &image, const QString &name);

bool near(QRgb a, QRgb b, int tolerance);

// Signs a terminal the backend does not know in with the demo manager: the typed credentials, the
// first branch, then the device name; answers whether "/home" opened. `onStep` is told "branch
// dialog" and "registration" when those screens are up (for screenshots).
// F10 on the order screen, then "Continue" on the payment-method dialog with its first method chosen;
// answers whether the dialog came and was confirmed.
bool placeWithFirstPaymentMethod(const Probe &probe);

// Clicks the alert action labelled `label` once it shows; false when none showed within 30 s.
bool clickAlertAction(const Probe &probe, const QString &label);
// A loopback port nobody listens on right now (for a printer emulator).
int freePort();
// Kitchen tickets the printer emulator wrote into `dir`.
int ticketFiles(const QString &dir);
// Signs a terminal the backend knows in again (company DEMO, the manager) and waits for the home route.
bool signInKnownTerminal(Client &client, const Window &window);

bool signInNewTerminal(Client &client, const Window &window, const QString &deviceName,
                       const std::function<void(const QString &step)> &onStep = {});
int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match);

// The start every window test of the order workspace shares: a demo backend of its own (with
// `serverArguments`), then the client on the X display with a UI probe, signed in as a new terminal
// named `deviceName`, with the menu grid shown and the keyboard on its window. `beforeClient` runs
// once the backend is up (seeding it, say) and may refuse. Everything stops with the object.
class SignedInTill
{
public:
    SignedInTill(const QString &deviceName, const QString &fingerprint, const QStringList &serverArguments = {},
                 const std::function<bool(const DemoServer &)> &beforeClient = {});
    ~SignedInTill();
    SignedInTill(const SignedInTill &) = delete;
    SignedInTill &operator=(const SignedInTill &) = delete;

    // Empty once the menu shows; otherwise the step that failed and what the programs printed.
    QString failure() const { return m_failure; }
    bool ready() const { return m_failure.isEmpty(); }

    QString path() const;
    QString serverDir() const;
    QString clientDir() const;
    DemoServer &server() { return *m_server; }
    Client &client() { return *m_client; }
    const Probe &probe() const { return *m_probe; }
    const Window &window() const { return m_window; }

private:
    std::unique_ptr<TestTempDir> m_dir;
    std::unique_ptr<DemoServer> m_server;
    std::unique_ptr<Probe> m_probe;
    std::unique_ptr<Client> m_client;
    Window m_window;
    QString m_failure;
};

} // namespace e2e
