// Screenshot gallery: walks every screen and dialog of the real client against the demo backend on
// the virtual X server it runs under, and writes one PNG per screen, named
// <width>x<height>-<language>-<number>-<screen>.png. Screens are found through the client's UI probe
// by object name (never by window), so a dialog shows the same whether it is a window of its own or a
// layer over the main window. A screen that cannot be reached is named on stderr and makes the exit
// status 1; the walk goes on with the next one when it can.
//
//   vantro_screenshot_gallery --out DIR [--size 1366x768] [--language en|ar]
//
// Run it under an Xvfb whose screen is exactly that size, started with -fbdir (VANTRO_E2E_FBDIR names
// the folder); scripts/screenshots.sh does all of it.
#include "e2e_support.h"
#include "xwd_screenshot.h"

#include "support/temp_dir.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Used on both ends: run() hands it to the demo backend as --admin-key and admin() sends it as the
// X-Admin-Key header, so the two must stay the same value.
const QByteArray adminKey("gallery-admin");

// One stream on stderr, built at its first use. Callers end their lines with Qt::endl, which
// flushes, so progress and failures show while the walk is still going.
QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

// Pixels that differ between two captures of the same size (all of them when the sizes differ).
qsizetype differingPixels(const QImage &a, const QImage &b)
{
    // Captures that cannot be compared give one more than the pixel count of the first, above any
    // real difference. At 1366x768 that is 1049088 + 1 = 1049089, far over the limit stillScreen()
    // accepts, so a change of size never counts as quiet.
    if (a.size() != b.size() || a.format() != b.format())
        return qsizetype(a.width()) * a.height() + 1;
    qsizetype count = 0;
    const qsizetype lineBytes = a.bytesPerLine();
    for (int y = 0; y < a.height(); ++y) {
        // Reading a line as QRgb needs four bytes per pixel. The check above only makes sure both
        // images share a format, so the captures have to come in a 32-bit one.
        const auto *la = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *lb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        // Rows that are equal byte for byte are skipped whole; only a row with a change in it is
        // counted pixel by pixel.
        if (std::memcmp(la, lb, size_t(lineBytes)) == 0)
            continue;
        for (int x = 0; x < a.width(); ++x)
            count += la[x] != lb[x] ? 1 : 0;
    }
    return count;
}

// Owns the whole session: the scratch folder, the demo backend, the client process and the record
// of what was pictured or missed. Steps depend on each other through the live client: the cart,
// the open screen and the selected row that one step leaves behind are what the next one starts
// from, so their order matters.
class Gallery
{
public:
    // `only`: the steps to walk (after the sign-in); empty walks them all.
    Gallery(QString outDir, QSize size, QString language, QStringList only)
        : m_only(std::move(only)), m_outDir(std::move(outDir)), m_size(size), m_language(std::move(language)),
          m_probe(QDir(m_dir.path()).filePath(QStringLiteral("probe.json")))
    {
    }

    // Returns the exit status: 0 when nothing failed, 1 when a screen was missed, 2 when the
    // surroundings (X screen, output folder, backend) do not allow a walk at all.
    int run();

private:
    // --- what the client shows -------------------------------------------------------------------
    QList<QJsonObject> widgets(const QString &name) const { return m_probe.widgets(name); }
    // Looks once and does not wait. Use it to choose between two ways of doing something, and
    // waitVisible() for something that is still on its way.
    bool visible(const QString &name) const { return !widgets(name).isEmpty(); }
    QString text(const QString &name) const
    {
        // Takes the first widget of that name. A missing widget and an empty one both give an
        // empty string, so callers that need to tell them apart have to ask visible() too.
        const QList<QJsonObject> found = widgets(name);
        return found.isEmpty() ? QString() : found.constFirst().value(QStringLiteral("text")).toString();
    }
    bool waitVisible(const QString &name, std::chrono::milliseconds timeout = 20s) const
    {
        return m_probe.waitUntil([&](const e2e::Probe &p) { return !p.widgets(name).isEmpty(); }, timeout);
    }
    // Also true at once when the widget was never there. It proves that a dialog closed only after
    // waitVisible() has seen it open.
    bool waitGone(const QString &name, std::chrono::milliseconds timeout = 15s) const
    {
        return m_probe.waitUntil([&](const e2e::Probe &p) { return p.widgets(name).isEmpty(); }, timeout);
    }
    bool waitRoute(const QString &route, std::chrono::milliseconds timeout = 30s) const
    {
        return m_client->waitForRoute(route, timeout);
    }
    // Lines shown (the cart scrolls: not all of them), and the total, which every change moves.
    qsizetype cartLines() const { return widgets(QStringLiteral("cartLineTile")).size(); }
    QString cartTotal() const { return text(QStringLiteral("cartTotalValue")); }
    // The caller reads the old total before it acts and passes it in. An empty text is not taken
    // as a change, because the total is also empty while its widget is missing, for instance
    // during a redraw of the cart.
    bool waitTotalChanged(const QString &before) const
    {
        return m_probe.waitUntil([&](const e2e::Probe &) { return !cartTotal().isEmpty() && cartTotal() != before; }, 15s);
    }
    // Waits for an exact number of tiles on show. Since a long cart scrolls, this fits only small
    // counts; the walk asks for 0 and 1.
    bool waitCartLines(qsizetype count) const
    {
        return m_probe.waitUntil([&](const e2e::Probe &p) { return p.widgets(QStringLiteral("cartLineTile")).size() == count; },
                                 15s);
    }

    // The screen once it stopped changing: no more than a caret's worth of pixels differ over three
    // captures in a row. Something that never settles (a spinner) gives the last capture.
    QImage stillScreen(std::chrono::milliseconds timeout = 4s) const
    {
        QImage last;
        QImage current;
        int quiet = 0;
        e2e::waitFor(
            [&] {
                current = readXvfbScreen(m_fbdir);
                // Counts quiet neighbours in a row, and the first capture has none to compare
                // with. Four equal captures give 0, 1, 2, 3 and end the wait. A difference of 120
                // pixels still counts as quiet, 121 starts again from 0. An unreadable screen is a
                // null image, which never counts as quiet either.
                quiet = !last.isNull() && differingPixels(last, current) <= 120 ? quiet + 1 : 0;
                last = current;
                return quiet >= 3;
            },
            timeout);
        return current;
    }

    // Clicks the `index`th visible widget named `name` where the settled screen has it.
    bool clickName(const QString &name, qsizetype index = 0)
    {
        // Settling comes before the probe is asked: a position read while a dialog is still moving
        // or a list still filling would be out of date when the click lands.
        stillScreen();
        const QList<QJsonObject> found = widgets(name);
        // Covers both a missing widget and too few of them: with two chips on show, index 2
        // returns false and nothing is clicked.
        if (found.size() <= index)
            return false;
        click(e2e::Probe::centre(found.at(index)));
        return true;
    }
    bool clickAny(const QStringList &names)
    {
        // The first name on show decides. If its click fails, the later names are not tried.
        for (const QString &name : names) {
            if (visible(name))
                return clickName(name);
        }
        return false;
    }
    // "mousemove --sync" waits for a motion that never comes when the pointer is already there.
    static void click(const QPoint &position)
    {
        e2e::xdotool({QStringLiteral("mousemove"), QString::number(position.x()), QString::number(position.y())});
        // Button 1 is pressed wherever the pointer is, so the move has to come first.
        e2e::xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }
    // Out of the way of hover effects, in the corner.
    void parkPointer() const
    {
        // Coordinates start at 0, so the last pixel of a 1366x768 screen is 1365, 767.
        e2e::xdotool({QStringLiteral("mousemove"), QString::number(m_size.width() - 1), QString::number(m_size.height() - 1)});
    }
    // Without a window manager the focus moves at once; --sync would wait for a confirmation
    // that a window behind a modal one never gives.
    void focusWindow(const QString &id) const { e2e::xdotool({QStringLiteral("windowfocus"), id}); }
    void focusMain() const { focusWindow(m_window->id); }
    // Keyboard input to the newest of the client's windows: a dialog of its own when there is one,
    // else the main window (a dialog drawn over it gets its keys from there).
    void focusTopmost() const
    {
        const QStringList ids = e2e::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                              QStringLiteral("--classname"), QStringLiteral("vantro")})
                                    .split(u'\n', Qt::SkipEmptyParts);
        // xdotool prints one window id per line. The list is read from its end and the main
        // window's own id is passed over; only when no other id is left does the main window get
        // the focus.
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            if (*it != m_window->id) {
                focusWindow(*it);
                return;
            }
        }
        focusMain();
    }
    // Types into the field named `editName` and checks it took the text. Typed texts are ASCII in
    // both languages: xdotool cannot type Arabic letters on the virtual keyboard.
    bool typeInto(const QString &editName, const QString &value)
    {
        if (!clickName(editName))
            return false;
        // Typed keys go to the X window that has the focus, so a dialog with a window of its own
        // must be given it before the first key.
        focusTopmost();
        // Selects what the field already holds, so the typed text replaces it instead of being
        // added to it.
        e2e::key(QStringLiteral("ctrl+a"));
        e2e::type(value);
        // The match is exact: a field that reformats what was typed, such as 1.50 to 1.5, counts
        // as not having taken it.
        return m_probe.waitUntil([&](const e2e::Probe &) { return text(editName) == value; }, 5s);
    }

    // --- the backend's admin endpoints ---------------------------------------------------------------
    QJsonObject admin(const QString &path, const QByteArray &body) const
    {
        // Posts one request and waits up to 15 seconds for it. Only the "data" object of the
        // answer is handed back; an answer that is not JSON, or has no such object, comes back as
        // an empty object, so callers check the value they need.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(m_server->origin() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        request.setRawHeader("X-Admin-Key", adminKey);
        QNetworkReply *reply = network.post(request, body);
        e2e::waitFor([&] { return reply->isFinished(); }, 15s);
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value(QStringLiteral("data")).toObject();
    }

    // --- pictures and failures ---------------------------------------------------------------------
    bool shot(int number, const QString &name)
    {
        // The pointer leaves first, so that the hover effect it causes has gone by the time the
        // screen is judged to be still. The wait for the popup is not checked: if it stays longer
        // than 5 seconds the picture is taken all the same.
        parkPointer();
        // A transient message of the step before (the printer's, a call-center arrival) goes by itself.
        waitGone(QStringLiteral("statusPopup"), 5s);
        const QImage screen = stillScreen();
        // The number is padded to two digits so that the files sort in the order of the walk:
        // number 5 in English gives 1366x768-en-05-order-dialog-product-options.png.
        const QString file = QDir(m_outDir).filePath(QStringLiteral("%1x%2-%3-%4-%5.png")
                                                         .arg(m_size.width())
                                                         .arg(m_size.height())
                                                         .arg(m_language)
                                                         .arg(number, 2, 10, QLatin1Char('0'))
                                                         .arg(name));
        if (screen.isNull() || !screen.save(file)) {
            return fail(name, QStringLiteral("no picture of the screen could be written to ") + file);
        }
        ++m_saved;
        // run() looks here when the sign-in breaks off, so that a screen already pictured is not
        // reported as missed.
        m_pictured.append(name);
        QTextStream(stdout) << file << Qt::endl;
        return true;
    }
    // Returns false in every case, so a step can record the reason and leave with one "return
    // fail(...)". The same name may be added twice; run() removes the duplicates before it prints
    // the list.
    bool fail(const QString &screen, const QString &why)
    {
        m_failures.append(screen);
        err() << "gallery: could not reach " << screen << ": " << why << Qt::endl;
        return false;
    }
    // Back to a screen without dialogs after a step that failed half-way.
    void recover()
    {
        // At most three presses of Escape, one for each dialog that may lie over another, and up
        // to 3 seconds after each for the dialogs to go. The focus is chosen anew every time,
        // because closing one dialog can leave a different window on top.
        for (int i = 0; i < 3 && dialogShown(m_probe); ++i) {
            focusTopmost();
            e2e::key(QStringLiteral("Escape"));
            m_probe.waitUntil([](const e2e::Probe &p) { return !dialogShown(p); }, 3s);
        }
        focusMain();
    }
    // A dialog, in a window of its own or over the main one: by its name.
    static bool dialogShown(const e2e::Probe &probe)
    {
        // The modal entry of the probe is enough by itself. Otherwise the widget names are
        // searched: "miscItemDialog" counts as a dialog, its button "miscItemAdd" does not. A new
        // dialog whose object name does not end in "Dialog" would be missed here unless it is
        // modal or added to the test.
        if (!probe.modal().isEmpty())
            return true;
        const QStringList names = probe.read().value(QStringLiteral("widgets")).toObject().keys();
        return std::any_of(names.cbegin(), names.cend(), [](const QString &name) {
            return name.endsWith(QStringLiteral("Dialog")) || name == QStringLiteral("appAlert");
        });
    }
    // Runs one step; a failed one is named and the screen is brought back for the next.
    void step(const QString &name, const std::function<bool()> &body)
    {
        // A step that was not asked for is passed over without counting as a failure. Two steps
        // may carry the same name, as "saved-orders" does for preparing and for picturing;
        // choosing that name runs both.
        if (!m_only.isEmpty() && !m_only.contains(name))
            return;
        // When the client has died, each remaining step fails at once instead of sitting through
        // its own timeouts.
        if (!m_client || !m_client->isRunning()) {
            fail(name, QStringLiteral("the client is not running"));
            return;
        }
        QElapsedTimer clock;
        clock.start();
        if (!body()) {
            // A body that called fail() itself has already given a more exact reason, so the
            // general message is left out. The same holds when an earlier step of this name has
            // failed.
            if (!m_failures.contains(name))
                fail(name, QStringLiteral("it did not show up"));
            recover();
        }
        // The time includes recover(), so a failed step also shows what the clean-up cost.
        err() << "gallery: " << name << " " << clock.elapsed() << " ms" << Qt::endl;
    }

    // --- the walk --------------------------------------------------------------------------------
    bool startClient();
    bool fitWindowToScreen();
    bool signIn();
    bool addBySearch(const QString &englishName);
    bool openFromGrid(const QString &englishName);
    bool openDestination(int number, const QString &panel);
    void walkOrderScreen();
    void walkOtherScreens();
    void walkOffline();

    // Has to stay the first member. Members are built in the order they are declared, and m_probe
    // takes its file path from this folder; they are destroyed in reverse, so the folder outlives
    // the client and the backend that keep their files in it.
    TestTempDir m_dir;
    QStringList m_only;
    QString m_outDir;
    QSize m_size;
    QString m_language;
    // Read once when the gallery is built. An empty value makes run() stop with status 2 before
    // anything is started.
    QString m_fbdir = e2e::fbdir();
    e2e::Probe m_probe;
    // Declared before the client, so the client is destroyed first and the backend goes after it.
    std::unique_ptr<e2e::DemoServer> m_server;
    std::unique_ptr<e2e::Client> m_client;
    // Set by startClient() and read again by fitWindowToScreen(), since both the id and the
    // geometry can be different after a restart or a resize.
    std::optional<e2e::Window> m_window;
    QStringList m_failures;
    QStringList m_pictured;
    int m_saved = 0;
};

bool Gallery::startClient()
{
    QHash<QString, QString> environment = m_probe.environment();
    // The language follows the system's at each start.
    const bool arabic = m_language == QStringLiteral("ar");
    // All three variables are set so that nothing from the calling shell gets through: LC_ALL
    // overrides LANG, and LANGUAGE is a list of preferences of its own that can win over both.
    environment.insert(QStringLiteral("LANGUAGE"), arabic ? QStringLiteral("ar") : QStringLiteral("en"));
    environment.insert(QStringLiteral("LC_ALL"), arabic ? QStringLiteral("ar_JO.UTF-8") : QStringLiteral("en_US.UTF-8"));
    environment.insert(QStringLiteral("LANG"), arabic ? QStringLiteral("ar_JO.UTF-8") : QStringLiteral("en_US.UTF-8"));
    // The old client has to be gone before the new one is built. With the assignment alone,
    // make_unique would start the second client first and only then destroy the first, and two of
    // them would share the display and the data folder.
    m_client.reset();
    // The folder and the terminal name are the same at each start, so the restart in walkOffline()
    // finds what the first session stored, which the offline sign-in builds on.
    m_client = std::make_unique<e2e::Client>(m_server->origin(), QDir(m_dir.path()).filePath(QStringLiteral("client")),
                                             QStringLiteral("gallery-terminal"), environment);
    m_window = e2e::waitForClientWindow(30s);
    if (!m_window)
        return false;
    return fitWindowToScreen();
}

// A bare X server has no window manager to maximise the window: it is given the whole screen.
bool Gallery::fitWindowToScreen()
{
    const QRect screen(QPoint(0, 0), m_size);
    // With --sync xdotool waits for the window to react, so the commands are sent only when there
    // is something to change.
    if (m_window->geometry != screen) {
        e2e::xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_window->id, QStringLiteral("0"),
                      QStringLiteral("0")});
        e2e::xdotool({QStringLiteral("windowsize"), QStringLiteral("--sync"), m_window->id,
                      QString::number(m_size.width()), QString::number(m_size.height())});
    }
    const bool fitted = e2e::waitFor(
        [&] {
            // Each try looks the window up again, because the geometry held in m_window is only a
            // copy from the last look. A try can come back empty, hence the test before the
            // comparison.
            m_window = e2e::waitForClientWindow(5s);
            return m_window && m_window->geometry == screen;
        },
        15s);
    if (!fitted)
        err() << "gallery: the window did not take the whole screen" << Qt::endl;
    return fitted;
}

bool Gallery::signIn()
{
    // Collects whether the pictures succeeded. A picture that could not be written does not stop
    // the sign-in, but it does make the result false at the end; a screen that does not open ends
    // it at once.
    bool ok = true;
    if (!waitRoute(QStringLiteral("/login")) || !waitVisible(QStringLiteral("loginButton")))
        return fail(QStringLiteral("sign-in"), QStringLiteral("the login screen did not open"));
    focusMain();
    // The company code field has the focus; Enter moves on to the next field.
    e2e::type(QStringLiteral("DEMO"));
    e2e::key(QStringLiteral("Return"));
    e2e::type(QStringLiteral("manager"));
    e2e::key(QStringLiteral("Return"));
    e2e::type(QStringLiteral("demo1234"));
    // The picture comes after the fields are filled and before Enter sends them. shot() stands on
    // the left of && so that it is taken even when an earlier one has failed.
    ok = shot(1, QStringLiteral("sign-in")) && ok;
    e2e::key(QStringLiteral("Return"));

    // A terminal the backend does not know: the branch choice, then the registration screen.
    if (!waitVisible(QStringLiteral("selectBranchDialog"), 30s))
        return fail(QStringLiteral("branch-choice"), QStringLiteral("no branch dialog after signing in"));
    // Not checked: the dialog is already open, and it is pictured even when no card has turned up
    // after 10 seconds.
    waitVisible(QStringLiteral("selectBranchCard"), 10s);
    ok = shot(2, QStringLiteral("branch-choice")) && ok;
    if (!clickName(QStringLiteral("selectBranchContinue")))
        return fail(QStringLiteral("branch-choice"), QStringLiteral("no Continue button"));
    if (!waitRoute(QStringLiteral("/device-registration")) || !waitVisible(QStringLiteral("deviceRegistrationButton")))
        return fail(QStringLiteral("registration"), QStringLiteral("the registration screen did not open"));
    focusMain();
    // Typed without a click, so it relies on the field having the focus when the screen opens.
    e2e::type(QStringLiteral("Front counter"));
    ok = shot(3, QStringLiteral("registration")) && ok;
    e2e::key(QStringLiteral("Return"));
    // The route alone is not enough: the menu grid has to hold products as well, because the order
    // steps search it straight away.
    if (!waitRoute(QStringLiteral("/home"), 60s)
        || !m_probe.waitUntil([](const e2e::Probe &p) { return !p.items(QStringLiteral("menuProductGrid")).isEmpty(); }, 30s))
        return fail(QStringLiteral("order-workspace"), QStringLiteral("the home screen did not open after registering"));
    return ok;
}

// Adds a product of one size and no extras through the cart's search field.
bool Gallery::addBySearch(const QString &englishName)
{
    // Read before the first key, as the product may land in the cart before the wait starts.
    const QString before = cartTotal();
    focusMain();
    e2e::key(QStringLiteral("F2"));
    e2e::type(englishName);
    e2e::key(QStringLiteral("Return"));
    // Callers ignore this result and look at the cart afterwards, so one product that does not
    // arrive costs 15 seconds but does not end the step.
    return waitTotalChanged(before);
}

// Narrows the menu grid to one product with the menu search, then taps its card. Keys typed before
// the field has the focus go elsewhere: the text is checked, and typed again when it did not arrive.
bool Gallery::openFromGrid(const QString &englishName)
{
    // Both conditions are needed. After the search for Cappuccino the grid may still show its
    // single card when Margherita is typed, so one card proves nothing without the text; and the
    // text can be complete before the grid has been narrowed.
    const auto narrowed = [&](const e2e::Probe &p) {
        return text(QStringLiteral("menuSearchField")) == englishName && p.items(QStringLiteral("menuProductGrid")).size() == 1;
    };
    bool found = false;
    for (int attempt = 0; attempt < 2 && !found; ++attempt) {
        if (!clickName(QStringLiteral("menuSearchField")))
            return false;
        focusMain();
        e2e::key(QStringLiteral("ctrl+a"));
        e2e::type(englishName);
        found = m_probe.waitUntil(narrowed, 10s);
    }
    if (!found)
        return false;
    // The card can still be moving to its place after the count has become 1, so the position is
    // read again once the screen is still.
    stillScreen();
    const QList<QJsonObject> items = m_probe.items(QStringLiteral("menuProductGrid"));
    if (items.size() != 1)
        return false;
    click(e2e::Probe::centre(items.constFirst()));
    // Says only that the card was clicked. Whether a dialog opens is for the caller to wait for.
    return true;
}

void Gallery::walkOrderScreen()
{
    // The steps from here on work on one cart. Payment is cancelled so that the filled cart is
    // still there to be held under a name, and holding it empties the cart for the orders that
    // follow.
    step(QStringLiteral("order-workspace"), [&] { return shot(4, QStringLiteral("order-workspace")); });

    // A drink with a size and extras, through its options dialog.
    step(QStringLiteral("order-dialog-product-options"), [&] {
        if (!openFromGrid(QStringLiteral("Cappuccino")) || !waitVisible(QStringLiteral("productOptionsDialog")))
            return false;
        waitVisible(QStringLiteral("productOptionsSizeChip"), 5s);
        // Picks the second size when there is a choice; with a single chip the default stays.
        if (widgets(QStringLiteral("productOptionsSizeChip")).size() > 1)
            clickName(QStringLiteral("productOptionsSizeChip"), 1);
        // The first and the third extra. A product with fewer extras simply gets fewer, as the
        // results are not checked.
        clickName(QStringLiteral("toppingPlus"), 0);
        clickName(QStringLiteral("toppingPlus"), 2);
        // The result is kept and tested last. Since && stops at the first false, testing it first
        // would leave the dialog open after a failed picture and block the next step.
        const bool pictured = shot(5, QStringLiteral("order-dialog-product-options"));
        return clickName(QStringLiteral("productOptionsConfirm")) && waitGone(QStringLiteral("productOptionsDialog"))
               && waitCartLines(1) && pictured;
    });
    // A pizza with extras, more lines by search (one of them twice).
    step(QStringLiteral("order-full-cart"), [&] {
        // If the pizza cannot be opened the step goes on with the other products; only the number
        // of lines at the end decides.
        if (openFromGrid(QStringLiteral("Margherita")) && waitVisible(QStringLiteral("productOptionsDialog"))) {
            // The chips are counted so that the last size can be chosen: with three of them the
            // index is 2.
            const qsizetype sizes = widgets(QStringLiteral("productOptionsSizeChip")).size();
            if (sizes > 1)
                clickName(QStringLiteral("productOptionsSizeChip"), sizes - 1);
            clickName(QStringLiteral("toppingPlus"), 1);
            clickName(QStringLiteral("productOptionsConfirm"));
            waitGone(QStringLiteral("productOptionsDialog"));
        }
        // The whole menu again.
        clickName(QStringLiteral("menuSearchField"));
        focusMain();
        e2e::key(QStringLiteral("ctrl+a"));
        e2e::key(QStringLiteral("BackSpace"));
        // The grid holds one card after the search above; more than one shows that the cleared
        // search has taken effect.
        m_probe.waitUntil([&](const e2e::Probe &p) { return p.items(QStringLiteral("menuProductGrid")).size() > 1; }, 10s);
        addBySearch(QStringLiteral("Turkish Coffee"));
        addBySearch(QStringLiteral("Turkish Coffee"));
        addBySearch(QStringLiteral("Mineral Water"));
        // At least three instead of an exact number: a scrolling cart does not show all its tiles,
        // and the pizza may be missing. The picture itself is taken by the later step of this
        // name, once the discount is in.
        return cartLines() >= 3;
    });

    step(QStringLiteral("order-dialog-misc-item"), [&] {
        const QString before = cartTotal();
        focusMain();
        // The chip is used when the layout shows it, otherwise the keyboard shortcut opens the
        // same dialog.
        if (visible(QStringLiteral("menuMiscItemChip")))
            clickName(QStringLiteral("menuMiscItemChip"));
        else
            e2e::key(QStringLiteral("F5"));
        if (!waitVisible(QStringLiteral("miscItemDialog")))
            return false;
        // The results of typing are not checked here. If the item is not accepted, the dialog
        // stays open or the total does not move, and the step fails at its last line.
        typeInto(QStringLiteral("miscItemNameEdit"), QStringLiteral("Gift wrap"));
        typeInto(QStringLiteral("miscItemPriceEdit"), QStringLiteral("1.50"));
        const bool pictured = shot(6, QStringLiteral("order-dialog-misc-item"));
        return clickName(QStringLiteral("miscItemAdd")) && waitGone(QStringLiteral("miscItemDialog")) && waitTotalChanged(before)
               && pictured;
    });

    step(QStringLiteral("order-dialog-override-price"), [&] {
        if (!clickName(QStringLiteral("cartLinePriceButton")) || !waitVisible(QStringLiteral("overridePriceDialog")))
            return false;
        typeInto(QStringLiteral("overridePriceEdit"), QStringLiteral("2.25"));
        const bool pictured = shot(7, QStringLiteral("order-dialog-override-price"));
        return clickName(QStringLiteral("overridePriceSave")) && waitGone(QStringLiteral("overridePriceDialog")) && pictured;
    });

    step(QStringLiteral("order-dialog-discount"), [&] {
        focusMain();
        if (visible(QStringLiteral("cartDiscountButton")))
            clickName(QStringLiteral("cartDiscountButton"));
        else
            e2e::key(QStringLiteral("F6"));
        // The dialog can open before its list of discounts has arrived, so a tile is waited for as
        // well.
        if (!waitVisible(QStringLiteral("applyDiscountDialog")) || !waitVisible(QStringLiteral("applyDiscountTile")))
            return false;
        // Read before the tile is clicked, so that a change counts whether it comes with the
        // choice of the tile or with the confirming button.
        const QString before = cartTotal();
        clickName(QStringLiteral("applyDiscountTile"));
        const bool pictured = shot(8, QStringLiteral("order-dialog-discount"));
        // The confirming button may carry either of two names; the one on show is clicked.
        return clickAny({QStringLiteral("applyDiscountSave"), QStringLiteral("applyDiscountApply")})
               && waitGone(QStringLiteral("applyDiscountDialog")) && waitTotalChanged(before) && pictured;
    });

    step(QStringLiteral("order-full-cart"), [&] {
        if (cartLines() < 3)
            return false;
        waitVisible(QStringLiteral("cartDiscountValue"), 5s);
        return shot(9, QStringLiteral("order-full-cart"));
    });

    step(QStringLiteral("order-dialog-favorites"), [&] {
        if (!clickName(QStringLiteral("menuEditFavoritesButton")) || !waitVisible(QStringLiteral("selectFavoritesDialog")))
            return false;
        waitVisible(QStringLiteral("favoritesList"), 5s);
        const bool pictured = shot(10, QStringLiteral("order-dialog-favorites"));
        return clickName(QStringLiteral("favoritesClose")) && waitGone(QStringLiteral("selectFavoritesDialog")) && pictured;
    });

    step(QStringLiteral("order-dialog-payment"), [&] {
        focusMain();
        // The dialog is opened only for its picture and cancelled, which leaves the cart as it was
        // for the next step.
        e2e::key(QStringLiteral("F10"));
        if (!waitVisible(QStringLiteral("selectPaymentMethodDialog")) || !waitVisible(QStringLiteral("paymentMethodOption")))
            return false;
        const bool pictured = shot(11, QStringLiteral("order-dialog-payment"));
        return clickName(QStringLiteral("paymentMethodCancel")) && waitGone(QStringLiteral("selectPaymentMethodDialog"))
               && pictured;
    });

    // Hold this cart under a name (it goes to the held orders), save a second one.
    step(QStringLiteral("order-dialog-hold-name"), [&] {
        focusMain();
        e2e::key(QStringLiteral("F7"));
        if (!waitVisible(QStringLiteral("holdOrderNameDialog")))
            return false;
        typeInto(QStringLiteral("holdOrderNameEdit"), QStringLiteral("Table 4"));
        const bool pictured = shot(12, QStringLiteral("order-dialog-hold-name"));
        // The empty cart is the sign that the order was put away. Without this wait the products
        // of the next step could be added to the old cart.
        return clickName(QStringLiteral("holdOrderNameConfirm")) && waitGone(QStringLiteral("holdOrderNameDialog"))
               && waitCartLines(0) && pictured;
    });
    step(QStringLiteral("saved-orders"), [&] {
        addBySearch(QStringLiteral("Hummus"));
        addBySearch(QStringLiteral("Kunafa"));
        focusMain();
        // F8 asks for a name in the same dialog as F7 did. This order is pictured later, in
        // walkOtherScreens(), by the step of the same name.
        e2e::key(QStringLiteral("F8"));
        if (!waitVisible(QStringLiteral("holdOrderNameDialog")))
            return false;
        typeInto(QStringLiteral("holdOrderNameEdit"), QStringLiteral("Window seat"));
        return clickName(QStringLiteral("holdOrderNameConfirm")) && waitGone(QStringLiteral("holdOrderNameDialog"))
               && waitCartLines(0);
    });

    // Place an order: payment method, then the result.
    step(QStringLiteral("order-dialog-result"), [&] {
        addBySearch(QStringLiteral("Cheese Manakish"));
        addBySearch(QStringLiteral("Baklava"));
        if (cartLines() == 0)
            return false;
        focusMain();
        e2e::key(QStringLiteral("F10"));
        // No method is clicked, so this relies on one being chosen already when the dialog opens.
        if (!waitVisible(QStringLiteral("paymentMethodContinue")) || !clickName(QStringLiteral("paymentMethodContinue")))
            return false;
        // Gets 30 seconds, as the order goes through the backend first. The status is waited for
        // too, so that the picture does not show a half-filled result.
        if (!waitVisible(QStringLiteral("placeOrderResultDialog"), 30s) || !waitVisible(QStringLiteral("orderResultStatusPill")))
            return false;
        const bool pictured = shot(13, QStringLiteral("order-dialog-result"));
        return clickName(QStringLiteral("orderResultOk")) && waitGone(QStringLiteral("placeOrderResultDialog")) && pictured;
    });
}

// Opens a home destination with Ctrl+<number> and waits for its panel.
bool Gallery::openDestination(int number, const QString &panel)
{
    // The shortcut is sent to the main window, so it needs the focus first. Number 3 becomes
    // "ctrl+3".
    focusMain();
    e2e::key(QStringLiteral("ctrl+%1").arg(number));
    return waitVisible(panel);
}

void Gallery::walkOtherScreens()
{
    step(QStringLiteral("saved-orders"), [&] {
        return openDestination(3, QStringLiteral("heldOrdersPanel")) && waitVisible(QStringLiteral("heldOrderTab"))
               && shot(14, QStringLiteral("saved-orders"));
    });
    step(QStringLiteral("held-orders"), [&] {
        return openDestination(4, QStringLiteral("heldOrdersPanel")) && waitVisible(QStringLiteral("heldOrderTab"))
               && shot(15, QStringLiteral("held-orders"));
    });

    // Two call-center orders for this branch; the newest is opened.
    step(QStringLiteral("call-center"), [&] {
        if (!openDestination(2, QStringLiteral("callCenterPanel")))
            return false;
        // The first answer is dropped; only the reference of the second order is kept, to find its
        // row in the list.
        admin(QStringLiteral("/admin/call-center/orders"), R"({"branchId": 1})");
        const QJsonObject sent = admin(QStringLiteral("/admin/call-center/orders"), R"({"branchId": 1})");
        const QString reference = sent.value(QStringLiteral("reference")).toString();
        const auto row = [&](const e2e::Probe &p) -> std::optional<QJsonObject> {
            for (const QJsonObject &item : p.items(QStringLiteral("callCenterList"))) {
                // An empty reference matches no row. If the backend refused the order, the wait
                // below runs out instead of opening some row without text.
                if (!reference.isEmpty() && item.value(QStringLiteral("text")).toString() == reference)
                    return item;
            }
            return std::nullopt;
        };
        if (!m_probe.waitUntil([&](const e2e::Probe &p) { return row(p).has_value(); }, 30s))
            return false;
        stillScreen();
        // Looked up again after the screen has settled: orders arriving meanwhile can push the row
        // to another place.
        const std::optional<QJsonObject> found = row(m_probe);
        if (!found)
            return false;
        click(e2e::Probe::centre(*found));
        // The detail must show the same reference as the clicked row, so a detail left from
        // another order is not pictured.
        return m_probe.waitUntil([&](const e2e::Probe &) { return text(QStringLiteral("callCenterDetailReference")) == reference; }, 15s)
               && shot(16, QStringLiteral("call-center"));
    });
    step(QStringLiteral("call-center-dialog-return"), [&] {
        // Builds on the step before, which leaves the order open. Without it there is nothing to
        // return, and the step fails without waiting.
        if (!visible(QStringLiteral("callCenterDetailReference")))
            return false;
        focusMain();
        e2e::key(QStringLiteral("F8"));
        if (!waitVisible(QStringLiteral("returnCallCenterOrderDialog")))
            return false;
        const bool pictured = shot(17, QStringLiteral("call-center-dialog-return"));
        return clickName(QStringLiteral("returnCallCenterCancel")) && waitGone(QStringLiteral("returnCallCenterOrderDialog"))
               && pictured;
    });

    step(QStringLiteral("history"), [&] {
        if (!openDestination(6, QStringLiteral("historyPanel")) || !waitVisible(QStringLiteral("historyCardHeader")))
            return false;
        // The line checks appear once the first card is opened, and the refund step that follows
        // ticks one of them.
        if (!clickName(QStringLiteral("historyCardHeader")) || !waitVisible(QStringLiteral("historyLineCheck")))
            return false;
        return shot(18, QStringLiteral("history"));
    });
    step(QStringLiteral("history-dialog-refund"), [&] {
        if (!clickName(QStringLiteral("historyLineCheck")))
            return false;
        // "Refund Selected" turns enabled once the tick reached the controller; a press before that
        // does nothing, so it is pressed until the dialog shows.
        bool shown = false;
        // Ten tries of up to 2 seconds limit the waiting for the dialog to 20 seconds, besides the
        // settling before each click.
        for (int attempt = 0; attempt < 10 && !shown; ++attempt) {
            if (!clickName(QStringLiteral("historyRefundSelected")))
                return false;
            shown = waitVisible(QStringLiteral("historyRefundDialog"), 2s);
        }
        if (!shown)
            return false;
        const bool pictured = shot(19, QStringLiteral("history-dialog-refund"));
        // Cancelled, so the seeded order stays as it is.
        return clickName(QStringLiteral("historyRefundCancel")) && waitGone(QStringLiteral("historyRefundDialog")) && pictured;
    });

    step(QStringLiteral("reports"), [&] {
        if (!openDestination(5, QStringLiteral("reportsPanel")))
            return false;
        const bool loaded = m_probe.waitUntil(
            [](const e2e::Probe &p) {
                // The table and the summary are both waited for, as either one may be filled
                // first.
                return !p.items(QStringLiteral("reportsOrdersTable")).isEmpty() && !p.widgets(QStringLiteral("reportsSummaryValue")).isEmpty();
            },
            30s);
        if (!loaded)
            return false;
        // The first order's detail beside the table.
        const QList<QJsonObject> rows = m_probe.items(QStringLiteral("reportsOrdersTable"));
        // constFirst() needs at least one row, which is why the wait above insists on a table that
        // is not empty.
        click(e2e::Probe::centre(rows.constFirst()));
        waitVisible(QStringLiteral("reportsDetailLine"), 10s);
        return shot(20, QStringLiteral("reports"));
    });
    step(QStringLiteral("commands"), [&] {
        return openDestination(7, QStringLiteral("commandsPanel")) && shot(21, QStringLiteral("commands"));
    });
    step(QStringLiteral("support"), [&] {
        return openDestination(8, QStringLiteral("supportPanel")) && shot(22, QStringLiteral("support"));
    });
    step(QStringLiteral("waiting-orders"), [&] {
        // The button sits on the support screen, so this step has to follow the one that opens it.
        if (!clickName(QStringLiteral("supportWaitingOrders")) || !waitVisible(QStringLiteral("waitingOrdersDialog")))
            return false;
        // The list is read after the dialog opens: the empty text or the table, whichever it is.
        if (!m_probe.waitUntil(
                [](const e2e::Probe &p) {
                    return !p.widgets(QStringLiteral("waitingOrdersEmpty")).isEmpty()
                           || !p.widgets(QStringLiteral("waitingOrdersTable")).isEmpty();
                },
                10s))
            return false;
        const bool pictured = shot(23, QStringLiteral("waiting-orders"));
        return clickName(QStringLiteral("waitingOrdersClose")) && waitGone(QStringLiteral("waitingOrdersDialog")) && pictured;
    });
    step(QStringLiteral("sign-out-confirm"), [&] {
        // Goes back to the order screen, which is also where walkOffline() expects to start.
        if (!openDestination(1, QStringLiteral("orderCartPanel")))
            return false;
        e2e::key(QStringLiteral("ctrl+shift+F12"));
        if (!waitVisible(QStringLiteral("appAlert")))
            return false;
        const bool pictured = shot(24, QStringLiteral("sign-out-confirm"));
        // The alert is cancelled to stay signed in; the next steps still add a product in this
        // session.
        return clickName(QStringLiteral("appAlertCancel")) && waitGone(QStringLiteral("appAlert")) && pictured;
    });
}

// Without the backend: the banner over the order screen, then a fresh start that offers to go on
// offline, and the offline sign-in.
void Gallery::walkOffline()
{
    step(QStringLiteral("no-internet-banner"), [&] {
        // Something on the order screen, for the banner to sit under.
        addBySearch(QStringLiteral("Arabic Coffee"));
        // A search can end in the options dialog instead of a new line. It is confirmed as it
        // stands, so that it does not cover the banner.
        if (visible(QStringLiteral("productOptionsDialog"))) {
            clickName(QStringLiteral("productOptionsConfirm"));
            waitGone(QStringLiteral("productOptionsDialog"));
        }
        // Nothing starts the backend again, so each step that needs it must run before this one.
        m_server->stop();
        return waitVisible(QStringLiteral("noInternetBanner"), 45s) && shot(25, QStringLiteral("no-internet-banner"));
    });
    step(QStringLiteral("offline-prompt"), [&] {
        // Replaces both m_client and m_window: the signed-in session ends here, and the new client
        // starts with no backend to reach.
        if (!startClient())
            return fail(QStringLiteral("offline-prompt"), QStringLiteral("the client did not start again"));
        return m_probe.waitUntil(
                   [](const e2e::Probe &p) {
                       for (const QJsonObject &action : p.widgets(QStringLiteral("appAlertAction"))) {
                           const QString label = action.value(QStringLiteral("text")).toString();
                           // The buttons of an alert share one object name, so the label has to
                           // tell them apart. Both translations are accepted in either language; a
                           // changed wording in the client has to be changed here and in the next
                           // step.
                           if (label == QStringLiteral("Continue Offline") || label == QStringLiteral("المتابعة دون اتصال"))
                               return true;
                       }
                       return false;
                   },
                   60s)
               && shot(26, QStringLiteral("offline-prompt"));
    });
    step(QStringLiteral("offline-sign-in"), [&] {
        // Looks only once, because the step before leaves the prompt open. If it is not there, the
        // loop finds nothing and the step fails.
        const QList<QJsonObject> actions = widgets(QStringLiteral("appAlertAction"));
        for (const QJsonObject &action : actions) {
            const QString label = action.value(QStringLiteral("text")).toString();
            if (label == QStringLiteral("Continue Offline") || label == QStringLiteral("المتابعة دون اتصال")) {
                stillScreen();
                click(e2e::Probe::centre(action));
                return waitRoute(QStringLiteral("/offline-username")) && waitGone(QStringLiteral("appAlert"))
                       && shot(27, QStringLiteral("offline-sign-in"));
            }
        }
        return false;
    });
}

int Gallery::run()
{
    // The checks run from the cheapest on, and all of them come before the backend and the client
    // are started.
    if (m_fbdir.isEmpty() || readXvfbScreen(m_fbdir).isNull()) {
        err() << "gallery: no Xvfb screen file (start Xvfb with -fbdir and name the folder in VANTRO_E2E_FBDIR)" << Qt::endl;
        return 2;
    }
    // The file names carry the requested size and the window is stretched to it, so a screen of
    // another size would give wrongly named or cut-off pictures.
    if (readXvfbScreen(m_fbdir).size() != m_size) {
        err() << "gallery: the X screen is " << readXvfbScreen(m_fbdir).width() << "x" << readXvfbScreen(m_fbdir).height()
              << ", not the requested size" << Qt::endl;
        return 2;
    }
    if (!QDir().mkpath(m_outDir)) {
        err() << "gallery: cannot create " << m_outDir << Qt::endl;
        return 2;
    }
    m_server = std::make_unique<e2e::DemoServer>(QDir(m_dir.path()).filePath(QStringLiteral("server")),
                                                 QStringList{QStringLiteral("--admin-key"), QString::fromLatin1(adminKey)});
    // Port 0 means that the backend never began to listen; its own output is printed, as it is the
    // only clue to the reason.
    if (m_server->port() == 0) {
        err() << "gallery: the demo backend did not start:\n" << m_server->output() << Qt::endl;
        return 2;
    }
    // A week of orders for the reports and the history.
    admin(QStringLiteral("/admin/orders/seed"), R"({"count": 60, "days": 7})");

    // Used only when the sign-in fails, to name what was missed. It repeats the names used by the
    // steps, so a new step has to be added here as well.
    const QStringList all{QStringLiteral("sign-in"), QStringLiteral("branch-choice"), QStringLiteral("registration"),
                          QStringLiteral("order-workspace"), QStringLiteral("order-dialog-product-options"),
                          QStringLiteral("order-dialog-misc-item"), QStringLiteral("order-dialog-override-price"),
                          QStringLiteral("order-dialog-discount"), QStringLiteral("order-full-cart"),
                          QStringLiteral("order-dialog-favorites"), QStringLiteral("order-dialog-payment"),
                          QStringLiteral("order-dialog-hold-name"), QStringLiteral("order-dialog-result"),
                          QStringLiteral("saved-orders"), QStringLiteral("held-orders"), QStringLiteral("call-center"),
                          QStringLiteral("call-center-dialog-return"), QStringLiteral("history"),
                          QStringLiteral("history-dialog-refund"), QStringLiteral("reports"), QStringLiteral("commands"),
                          QStringLiteral("support"), QStringLiteral("waiting-orders"), QStringLiteral("sign-out-confirm"), QStringLiteral("no-internet-banner"),
                          QStringLiteral("offline-prompt"), QStringLiteral("offline-sign-in")};
    // signIn() runs only when the client window is up and fills the screen.
    if (!startClient() || !signIn()) {
        // Nothing past the sign-in can be reached.
        for (const QString &name : all) {
            // Leaves out what is already reported, what was pictured and what was not asked for.
            // If the registration screen does not open, "sign-in" and "branch-choice" have their
            // pictures and "registration" its own message, so the general one starts at
            // "order-workspace".
            if (!m_failures.contains(name) && !m_pictured.contains(name) && (m_only.isEmpty() || m_only.contains(name)))
                fail(name, QStringLiteral("the sign-in did not reach the home screen"));
        }
    } else {
        walkOrderScreen();
        walkOtherScreens();
        walkOffline();
    }
    m_failures.removeDuplicates();
    QTextStream(stdout) << "gallery: " << m_saved << " pictures at " << m_size.width() << "x" << m_size.height() << " in "
                        << m_language << Qt::endl;
    if (!m_failures.isEmpty()) {
        err() << "gallery: not reached: " << m_failures.join(QStringLiteral(", ")) << Qt::endl;
        // Only the last 4000 characters of the client's output are shown, the part closest to the
        // failure.
        if (m_client)
            err() << "gallery: client output:\n" << m_client->output().right(4000) << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Screenshots of every screen and dialog of the client."));
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Folder for the PNG files."), QStringLiteral("dir"));
    const QCommandLineOption sizeOption(QStringLiteral("size"), QStringLiteral("Screen size, WIDTHxHEIGHT."),
                                        QStringLiteral("size"), QStringLiteral("1366x768"));
    const QCommandLineOption languageOption(QStringLiteral("language"), QStringLiteral("en or ar."), QStringLiteral("code"),
                                            QStringLiteral("en"));
    const QCommandLineOption smokeOption(QStringLiteral("smoke"),
                                         QStringLiteral("Only the sign-in, the order screen with two of its dialogs, call center, "
                                                        "history and reports (a quick check that the walk still works)."));
    parser.addOptions({outOption, sizeOption, languageOption, smokeOption});
    // Ends the program by itself for --help and for options it does not know, so the code below
    // sees only a parsed command line.
    parser.process(app);

    // Three or four digits on each side: "1366x768" gives 1366 and 768, while "80x60" or
    // "1366X768" is refused. The limit also keeps the later toInt() calls from failing or
    // overflowing.
    static const QRegularExpression sizePattern(QStringLiteral("^(\\d{3,4})x(\\d{3,4})$"));
    const QRegularExpressionMatch size = sizePattern.match(parser.value(sizeOption));
    const QString language = parser.value(languageOption);
    if (!parser.isSet(outOption) || !size.hasMatch() || (language != QStringLiteral("en") && language != QStringLiteral("ar"))) {
        err() << parser.helpText() << Qt::endl;
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        err() << "gallery: needs an X server: run it under xvfb-run (scripts/screenshots.sh does)" << Qt::endl;
        return 2;
    }
    // Each of these has to work without the steps left out. Payment, for example, needs a filled
    // cart, and the options dialog before it puts one line there. The sign-in is not listed
    // because it runs in any case.
    const QStringList smoke{QStringLiteral("order-workspace"), QStringLiteral("order-dialog-product-options"),
                            QStringLiteral("order-dialog-payment"), QStringLiteral("call-center"), QStringLiteral("history"),
                            QStringLiteral("reports")};
    // The folder is made absolute, so the paths printed for each picture are complete. An empty
    // list of steps means the whole walk.
    Gallery gallery(QDir(parser.value(outOption)).absolutePath(), QSize(size.captured(1).toInt(), size.captured(2).toInt()),
                    language, parser.isSet(smokeOption) ? smoke : QStringList());
    return gallery.run();
}
