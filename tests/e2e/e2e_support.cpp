/*
 * Runs the demo backend and the client as child processes, steers the client's window with keys
 * and clicks sent by xdotool, and reads the effect back from printed output, a JSON probe file and
 * the screen image. Conditions are awaited through waitFor, which polls them while it keeps the Qt
 * event loop going. SignedInTill joins the pieces in a fixed order: the backend first, because the
 * client needs its address, then the window, the sign-in and the menu grid. A step that fails
 * stores its reason and skips the rest, so later objects may be missing. Keys go to whatever has
 * the X focus, so the window is focused before typing.
 */
#include "e2e_support.h"

#include "xwd_screenshot.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

namespace e2e {

// The condition is tested before the clock, so it runs at least once and a success during the last
// pause still counts. It is called again and again, and DemoServer uses that to collect output
// inside it. A round takes about 100 ms plus the condition's own time, so the timeout can be
// overrun by that much.
bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(100);
    }
    return true;
}

// Arguments go to the program as a list, without a shell, so spaces and quotes in typed text need
// no escaping. An xdotool that cannot be started also ends in the empty answer, and one that hangs
// is killed when the local QProcess is destroyed.
QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(10000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

DemoServer::DemoServer(const QString &dataDir, QStringList extraArguments, int port,
                       std::chrono::milliseconds startTimeout)
{
    // Error output joins the normal output, so the text shown after a failed start holds both.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(VANTRO_DEMO_SERVER_PATH),
                    QStringList{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data-dir"), dataDir,
                                QStringLiteral("--quiet")}
                        + extraArguments);
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)/api/v1"));
    waitFor(
        [&] {
            // Output may come in pieces, so it is gathered in m_output and the whole text is
            // searched on each poll.
            m_process.waitForReadyRead(100);
            m_output += QString::fromUtf8(m_process.readAll());
            const QRegularExpressionMatch match = listening.match(m_output);
            if (match.hasMatch())
                m_port = match.captured(1).toInt();
            // A backend that exits early ends the wait at once. m_port then stays 0, and that is
            // the sign of failure callers check.
            return m_port > 0 || m_process.state() == QProcess::NotRunning;
        },
        startTimeout);
}

DemoServer::~DemoServer()
{
    stop();
}

// Asks politely first and kills after five seconds; the last wait lets a killed process be
// collected. The check at the top makes a second call harmless, which matters because the
// destructor calls this too.
void DemoServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

// A variable that is set but empty counts as not set.
QString receiptQueue()
{
    const QString configured = qEnvironmentVariable("VANTRO_CUPS_QUEUE");
    return configured.isEmpty() ? QStringLiteral("VantroReceipts") : configured;
}

Client::Client(const QString &backendOrigin, const QString &dataDir, const QString &deviceFingerprint,
               const QHash<QString, QString> &extraEnvironment)
{
    // Starts from the tests' own environment, so variables not touched below reach the client
    // unchanged.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The client opens a real window on the virtual display, not the tests' offscreen platform.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("VANTRO_API_BASE_URL"), backendOrigin + QStringLiteral("/api/v1"));
    for (const char *probe : {"VANTRO_PROBE_URL_1", "VANTRO_PROBE_URL_2", "VANTRO_PROBE_URL_3"})
        environment.insert(QString::fromLatin1(probe), backendOrigin + QStringLiteral("/"));
    environment.insert(QStringLiteral("VANTRO_DATABASE_DIR"), dataDir);
    environment.insert(QStringLiteral("VANTRO_DEVICE_FINGERPRINT"), deviceFingerprint);
    environment.insert(QStringLiteral("VANTRO_TRACE_ROUTES"), QStringLiteral("1"));
    // A sanitizer build reports the system libraries' leaks at exit and ends with status 1; the tests
    // that read the exit status want the client's own. scripts/test.sh sets the same.
    if (!environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    // Receipts go to the PDF queue by name: the machine's default printer is not the tests' to change.
    if (!environment.contains(QStringLiteral("VANTRO_RECEIPT_PRINTER")))
        environment.insert(QStringLiteral("VANTRO_RECEIPT_PRINTER"), receiptQueue());
    // Every client writes the UI probe: dialogs inside its window are found through it.
    environment.insert(QStringLiteral("VANTRO_UI_PROBE"), QDir(dataDir).filePath(QStringLiteral("ui_probe.json")));
    for (auto it = extraEnvironment.cbegin(); it != extraEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    // Read back from the finished environment because extraEnvironment was applied last and may
    // have replaced the path. SignedInTill does that: its Probe hands in probe.json, which takes
    // the place of ui_probe.json.
    m_probePath = environment.value(QStringLiteral("VANTRO_UI_PROBE"));
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // VANTRO_E2E_CLIENT runs another build of the client, or a wrapper that starts it (a profiler).
    const QString program = qEnvironmentVariable("VANTRO_E2E_CLIENT", QStringLiteral(VANTRO_CLIENT_PATH));
    m_process.start(program, {});
    m_process.waitForStarted(10000);
    // On a loaded machine the virtual X server has refused a client's first connection now and then,
    // although it had accepted another a moment before; that is the test's display, not the product:
    // the client starts once more. (It ends within a second when it happens.)
    if (m_process.waitForFinished(1500)) {
        // Reading takes the text out of the process's buffer, so it is kept in m_output for
        // output() and routes(). An early end for another reason is not retried; isRunning() is
        // then false and waitForRoute gives up without using its whole timeout.
        const QString early = QString::fromUtf8(m_process.readAll());
        m_output += early;
        if (early.contains(QStringLiteral("could not connect to display"))) {
            qWarning("e2e: the client could not reach the X server; starting it once more");
            m_process.start(program, {});
            m_process.waitForStarted(10000);
        }
    }
}

// The same terminate, wait and kill sequence as DemoServer::stop().
Client::~Client()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

bool Client::waitForExit(std::chrono::milliseconds timeout)
{
    // waitForFinished() answers false for a process that has already ended, so that case is
    // settled first.
    if (m_process.state() == QProcess::NotRunning)
        return true;
    return m_process.waitForFinished(static_cast<int>(timeout.count()));
}

// Moves what has arrived since the last call into m_output and returns all of it, so repeated
// calls lose nothing.
QString Client::output()
{
    m_output += QString::fromUtf8(m_process.readAll());
    return m_output;
}

QStringList Client::routes()
{
    // The multiline option lets ^ and $ match at each line of the output: "vantro: route /home"
    // gives "/home". The lines come from the trace that VANTRO_TRACE_ROUTES turns on.
    static const QRegularExpression line(QStringLiteral("^vantro: route (\\S+)$"), QRegularExpression::MultilineOption);
    QStringList opened;
    for (QRegularExpressionMatchIterator it = line.globalMatch(output()); it.hasNext();)
        opened.append(it.next().captured(1));
    return opened;
}

// The wait also stops when the client exits; the second look at the routes tells that from
// success. The whole trace is searched, so a route opened earlier satisfies this at once, even if
// the client has since moved on.
bool Client::waitForRoute(const QString &route, std::chrono::milliseconds timeout)
{
    return waitFor([&] { return routes().contains(route) || !isRunning(); }, timeout) && routes().contains(route);
}

namespace {

// xdotool treats the name as a regular expression. The anchors keep a window whose title merely
// contains the text from matching. When several match, the first id is taken.
std::optional<Window> findWindow(const QString &title)
{
    const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                     QString(u'^' + title + u'$')})
                                .split(u'\n', Qt::SkipEmptyParts);
    if (ids.isEmpty())
        return std::nullopt;
    const QString shell = xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), ids.constFirst()});
    QHash<QString, int> values;
    // The output has one NAME=value pair per line: "WIDTH=1280" is split at index 5 into "WIDTH"
    // and 1280. A name that is missing reads as 0, so a failed query gives a window of zero width,
    // which waitForWindow does not accept.
    for (const QString &line : shell.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1).toInt());
    }
    return Window{ids.constFirst(), QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                                          values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")))};
}

} // namespace

std::optional<Window> waitForWindow(const QString &title, std::chrono::milliseconds timeout)
{
    std::optional<Window> window;
    waitFor([&] { return (window = findWindow(title)).has_value() && window->geometry.width() > 1; }, timeout);
    // Checked again because after a timeout the variable still holds the last poll's result, which
    // can be a window that has not got its real size yet.
    return window && window->geometry.width() > 1 ? window : std::nullopt;
}

std::optional<Window> waitForClientWindow(std::chrono::milliseconds timeout)
{
    return waitForWindow(QStringLiteral("Vantro"), timeout);
}

void focus(const Window &window)
{
    // --sync makes xdotool return once the focus has changed. type() and key() name no window, so
    // keys sent too early would go elsewhere.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window.id});
}

void type(const QString &text)
{
    // The delay is 40 ms between keystrokes.
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void key(const QString &keyName)
{
    xdotool({QStringLiteral("key"), keyName});
}

QString fbdir()
{
    return qEnvironmentVariable("VANTRO_E2E_FBDIR");
}

// `area` is in screen coordinates, as Window::geometry holds them. A screen that could not be read
// is passed on as a null image.
QImage screenshot(const QString &fbdir, const QRect &area)
{
    const QImage screen = readXvfbScreen(fbdir);
    return screen.isNull() ? screen : screen.copy(area);
}

bool saveArtefact(const QImage &image, const QString &name)
{
    // Saving a null image fails, so a missing screen shows up here as false.
    return image.save(QStringLiteral(VANTRO_E2E_OUTPUT_DIR "/") + name + QStringLiteral(".png"));
}

// Compares red, green and blue separately and ignores alpha. With a tolerance of 8, a red of 100
// is near 108 but not 109, however well the other channels agree.
bool near(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
           && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

int countPixels(const QImage &image, const QRect &area, const std::function<bool(QRgb)> &match)
{
    int count = 0;
    // pixel() needs coordinates inside the image, so the area is clipped first. With no overlap
    // the loops do not run and the count is 0. The bounds are inclusive because bottom() and
    // right() name the last pixel: a box 10 high from y 5 ends at 14.
    const QRect box = area.intersected(image.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            count += match(image.pixel(x, y)) ? 1 : 0;
    }
    return count;
}

// Opens the file afresh on each call. A file that is missing or does not parse gives an empty
// object, which looks like nothing being shown, so a polling caller simply tries again.
QJsonObject Probe::read() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

QString Probe::route() const
{
    return read().value(QStringLiteral("route")).toString();
}

// Also empty when there is no readable snapshot, not just when no dialog is open.
QString Probe::modal() const
{
    return read().value(QStringLiteral("modal")).toString();
}

namespace {

// A name absent from the snapshot gives an empty list, not an error, so callers check isEmpty()
// before they take the first entry.
QList<QJsonObject> objectsIn(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    for (const QJsonValue &entry : value.toArray())
        objects.append(entry.toObject());
    return objects;
}

} // namespace

QList<QJsonObject> Probe::widgets(const QString &name) const
{
    return objectsIn(read().value(QStringLiteral("widgets")).toObject().value(name));
}

QList<QJsonObject> Probe::items(const QString &name) const
{
    return objectsIn(read().value(QStringLiteral("items")).toObject().value(name));
}

// The condition gets the probe, not a snapshot: each widgets(), items() or modal() call in it
// reads the file again, so two calls in one poll may see different states.
bool Probe::waitUntil(const std::function<bool(const Probe &)> &done, std::chrono::milliseconds timeout) const
{
    return waitFor([&] { return done(*this); }, timeout);
}

// The rect is x, y, width, height, and halves are rounded down: [100, 40, 81, 20] gives (140, 50).
// click() uses the result directly as a screen position. An entry without a rect gives (0, 0).
QPoint Probe::centre(const QJsonObject &entry)
{
    const QJsonArray rect = entry.value(QStringLiteral("rect")).toArray();
    return {rect.at(0).toInt() + rect.at(2).toInt() / 2, rect.at(1).toInt() + rect.at(3).toInt() / 2};
}

void click(const QPoint &position)
{
    // --sync waits until the pointer has moved, so that the press lands on the target and not
    // where the pointer was before.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(position.x()),
             QString::number(position.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Chooses no method itself but confirms what the dialog has selected. True means that Continue was
// clicked, not that the order was placed; the caller waits for that.
bool placeWithFirstPaymentMethod(const Probe &probe)
{
    using namespace std::chrono_literals;
    key(QStringLiteral("F10"));
    if (!probe.waitUntil([](const Probe &p) { return p.modal() == QStringLiteral("selectPaymentMethodDialog"); }, 20s))
        return false;
    const QList<QJsonObject> confirm = probe.widgets(QStringLiteral("paymentMethodContinue"));
    if (confirm.isEmpty())
        return false;
    click(Probe::centre(confirm.constFirst()));
    return true;
}

namespace {

// Alert buttons share one object name, so the text is what tells them apart.
std::optional<QJsonObject> widgetWithText(const Probe &probe, const QString &name, const QString &text)
{
    for (const QJsonObject &widget : probe.widgets(name)) {
        if (widget.value(QStringLiteral("text")).toString() == text)
            return widget;
    }
    return std::nullopt;
}

} // namespace

bool clickAlertAction(const Probe &probe, const QString &label)
{
    using namespace std::chrono_literals;
    // Filled in by the condition while it polls, so past the wait it holds the button that was
    // found, and the click goes to that button's rect.
    std::optional<QJsonObject> button;
    if (!probe.waitUntil([&](const Probe &p) { return (button = widgetWithText(p, QStringLiteral("appAlertAction"), label)).has_value(); },
                         30s))
        return false;
    QThread::msleep(300);
    click(Probe::centre(*button));
    return true;
}

int freePort()
{
    // Port 0 lets the system choose. The listener closes on return, which leaves the port for the
    // caller to bind; if listening failed the answer is 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Counts the .png files directly in the folder, without subfolders; a folder that does not exist
// yet counts as 0.
int ticketFiles(const QString &dir)
{
    return static_cast<int>(QDir(dir).entryList({QStringLiteral("*.png")}, QDir::Files).size());
}

namespace {

// Types the demo manager's sign-in once the sign-in screen shows. The company code field has the
// focus; Enter moves on and, in the password field, signs in.
bool typeSignIn(Client &client, const Window &window)
{
    using namespace std::chrono_literals;
    // Keys sent before the sign-in screen is up would not reach its fields.
    if (!client.waitForRoute(QStringLiteral("/login"), 20s))
        return false;
    focus(window);
    QThread::msleep(300);
    for (const QString &text : {QStringLiteral("DEMO"), QStringLiteral("manager"), QStringLiteral("demo1234")}) {
        type(text);
        key(QStringLiteral("Return"));
    }
    // Says that the keys were sent, not that the sign-in succeeded; both callers go on to wait for
    // what follows it.
    return true;
}

} // namespace

bool signInKnownTerminal(Client &client, const Window &window)
{
    using namespace std::chrono_literals;
    return typeSignIn(client, window) && client.waitForRoute(QStringLiteral("/home"), 60s);
}

bool signInNewTerminal(Client &client, const Window &window, const QString &deviceName,
                       const std::function<void(const QString &step)> &onStep)
{
    using namespace std::chrono_literals;
    if (!typeSignIn(client, window))
        return false;
    // A terminal the backend does not know: the branch dialog (drawn inside the window; Enter takes
    // the first branch), then the registration screen, where the name field has the focus.
    const Probe probe(client.probePath());
    if (!probe.waitUntil([](const Probe &p) { return p.modal() == QStringLiteral("selectBranchDialog"); }, 30s))
        return false;
    QThread::msleep(500);
    // Called while the dialog is still open, because the Return below dismisses it and a
    // screenshot would come too late.
    if (onStep)
        onStep(QStringLiteral("branch dialog"));
    focus(window);
    key(QStringLiteral("Return"));
    if (!client.waitForRoute(QStringLiteral("/device-registration"), 30s))
        return false;
    focus(window);
    QThread::msleep(300);
    type(deviceName);
    // Comes after typing and before Return, so that a screenshot shows the registration screen
    // with the name filled in.
    if (onStep)
        onStep(QStringLiteral("registration"));
    key(QStringLiteral("Return"));
    return client.waitForRoute(QStringLiteral("/home"), 60s);
}

SignedInTill::SignedInTill(const QString &deviceName, const QString &fingerprint, const QStringList &serverArguments,
                           const std::function<bool(const DemoServer &)> &beforeClient)
    : m_dir(std::make_unique<TestTempDir>())
{
    using namespace std::chrono_literals;
    // Checked before anything is started, so a run without a display fails at once with a clear
    // reason instead of waiting for a window.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        m_failure = QStringLiteral("needs an X server: run it under xvfb-run (ctest does)");
        return;
    }
    m_server = std::make_unique<DemoServer>(serverDir(), serverArguments);
    if (m_server->port() == 0) {
        m_failure = QStringLiteral("the demo backend did not start:\n") + m_server->output();
        return;
    }
    if (beforeClient && !beforeClient(*m_server)) {
        m_failure = QStringLiteral("preparing the demo backend failed:\n") + m_server->output();
        return;
    }
    // The client must write the very file this Probe reads; passing environment() to the Client
    // below is what ties the two together.
    m_probe = std::make_unique<Probe>(QDir(path()).filePath(QStringLiteral("probe.json")));
    m_client = std::make_unique<Client>(m_server->origin(), clientDir(), fingerprint, m_probe->environment());
    const std::optional<Window> window = waitForClientWindow(20s);
    if (!window) {
        m_failure = QStringLiteral("the client's window did not show:\n") + m_client->output();
        return;
    }
    m_window = *window;
    if (!signInNewTerminal(*m_client, m_window, deviceName)) {
        m_failure = QStringLiteral("signing in as a new terminal failed:\n") + m_client->output();
        return;
    }
    // Reaching "/home" does not mean that the products are loaded, so a first grid row is awaited
    // before the till counts as ready.
    if (!m_probe->waitUntil([](const Probe &p) { return !p.items(QStringLiteral("menuProductGrid")).isEmpty(); }, 30s)) {
        m_failure = QStringLiteral("the menu grid did not show:\n") + m_client->output();
        return;
    }
    focus(m_window);
}

// The client goes before its backend, both before their folder.
SignedInTill::~SignedInTill()
{
    // m_dir is left to the member destruction that follows: it is declared first, so it goes last,
    // after both processes have been stopped.
    m_client.reset();
    m_server.reset();
}

QString SignedInTill::path() const
{
    return m_dir->path();
}

// Built from path() alone, so the constructor can use it before the backend exists. The backend
// keeps its database here, which lets a test look into it.
QString SignedInTill::serverDir() const
{
    return QDir(path()).filePath(QStringLiteral("server"));
}

QString SignedInTill::clientDir() const
{
    return QDir(path()).filePath(QStringLiteral("client"));
}

} // namespace e2e
