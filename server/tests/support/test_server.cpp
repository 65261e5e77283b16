/*
 * Runs a real demo server inside the test process and talks to it over HTTP with blocking calls.
 * Construction starts the server on a temporary folder, and the get, post and admin helpers all go
 * through send(), which adds the stored token and fingerprint and waits in a local event loop.
 * signIn() fills in those two values, so it comes before requests that need a user. Setup failures
 * are thrown as exceptions, which GoogleTest reports as a failed test. waitUntil() gives tests the
 * same kind of wait for other conditions.
 */
#include "support/test_server.h"

#include "common/money.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace vds::test {

// Names are stored in lower case by send(), so the lookup ignores case. A missing header and an
// empty one both give an empty result.
QByteArray Reply::header(const QByteArray &name) const
{
    const auto found = headers.find(name.toLower());
    return found == headers.end() ? QByteArray() : found->second;
}

TestServer::TestServer(std::function<void(ServerOptions &)> adjust) : m_adjust(std::move(adjust))
{
    if (!m_dir.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    start();
}

// The server is stopped while the temporary folder still exists, because m_dir is declared before
// m_server and so is destroyed after it.
TestServer::~TestServer()
{
    if (m_server) {
        m_server->stop();
    }
}

// Builds the options afresh for the first start and for each restart.
void TestServer::start()
{
    ServerOptions options;
    options.port = 0;
    options.dataDir = m_dir.path();
    options.adminKey = QString::fromLatin1(adminKey);
    options.quiet = true;
    options.printerOutputDir = m_dir.filePath(QStringLiteral("tickets"));
    options.printers.push_back({QStringLiteral("Kitchen"), QStringLiteral("127.0.0.1"), 9100, {2, 3}});
    options.printers.push_back({QStringLiteral("Bar"), QStringLiteral("127.0.0.1"), 9101, {1}});
    // The test's own changes come last and so win over the defaults above. They run again on every
    // restart, so the callback must bear repeated calls.
    if (m_adjust) {
        m_adjust(options);
    }
    m_server = std::make_unique<DemoServer>(options);
    QString error;
    if (!m_server->start(&error)) {
        throw std::runtime_error(error.toStdString());
    }
}

// The old server is stopped and destroyed before the new one opens the same folder. Token and
// fingerprint are kept, but the port may change, so a URL taken from base() earlier is stale.
void TestServer::restart()
{
    m_server->stop();
    m_server.reset();
    QCoreApplication::processEvents();
    start();
}

QString TestServer::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }

Reply TestServer::get(const QString &path, const std::map<QByteArray, QByteArray> &headers)
{
    return send("GET", path, {}, headers);
}

Reply TestServer::post(const QString &path, const QByteArray &body, const std::map<QByteArray, QByteArray> &headers)
{
    return send("POST", path, body, headers);
}

Reply TestServer::post(const QString &path, const Json &body, const std::map<QByteArray, QByteArray> &headers)
{
    return send("POST", path, toBytes(body), headers);
}

// A GET goes out without a body, and other methods send an empty JSON object by default. The admin
// key is added to the user's headers, so a signed-in token is sent as well.
Reply TestServer::admin(const QByteArray &method, const QString &path, const Json &body)
{
    return send(method, path, method == "GET" ? QByteArray() : toBytes(body), {{"X-Admin-Key", adminKey}});
}

Reply TestServer::send(const QByteArray &method, const QString &path, const QByteArray &body,
                       const std::map<QByteArray, QByteArray> &headers, int timeoutMs)
{
    // Paths under /admin, /api and /images are used as they are, and others get the API prefix:
    // /auth/login/desktop becomes /api/v1/auth/login/desktop.
    const QString url = path.startsWith(QLatin1String("/admin")) || path.startsWith(QLatin1String("/api"))
            || path.startsWith(QLatin1String("/images"))
        ? QString(base() + path)
        : QString(base() + QStringLiteral("/api/v1") + path);
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("App-Version", "1.0.0");
    request.setRawHeader("Platform", "Windows");
    if (!m_token.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    }
    if (!m_fingerprint.isEmpty()) {
        request.setRawHeader("Fingerprint", m_fingerprint.toUtf8());
    }
    // Set last, so a caller's header replaces a default of the same name.
    for (const auto &[name, value] : headers) {
        request.setRawHeader(name, value);
    }
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    // The loop ends on whichever comes first, the answer or the timer, and keeps processing events
    // meanwhile, so the call looks synchronous.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(timeoutMs);
    loop.exec();
    Reply result;
    // Still unfinished means the timer won. The status stays 0, and the text set here tells a
    // timeout from other network errors.
    if (!reply->isFinished()) {
        reply->abort();
        result.networkError = QStringLiteral("timeout");
        reply->deleteLater();
        return result;
    }
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.raw = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        result.networkError = reply->errorString();
    }
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        result.headers[name.toLower()] = value;
    }
    // A body that is not JSON gives a discarded value instead of an exception, with the bytes
    // still in raw.
    result.json = Json::parse(result.raw.constData(), result.raw.constData() + result.raw.size(), nullptr, false);
    reply->deleteLater();
    return result;
}

QString TestServer::signIn(const QString &username, const QString &fingerprint, int branchId)
{
    // The login must not carry an earlier user's token, but it does carry the new fingerprint.
    m_token.clear();
    m_fingerprint = fingerprint;
    const Reply login = post(QStringLiteral("/auth/login/desktop"),
                             Json{{"companyCode", "DEMO"}, {"username", toStd(username)}, {"password", "demo1234"}});
    if (login.status != 200) {
        throw std::runtime_error("sign-in failed: " + login.raw.toStdString());
    }
    // Stored before the registration request, which is sent with this token. branchId matters only
    // if the server asks for registration.
    m_token = fromStd(login.data()["accessToken"].get<std::string>());
    if (login.data()["requiresDeviceRegistration"].get<bool>()) {
        const Reply registered = post(QStringLiteral("/auth/devices/register"),
                                      Json{{"deviceName", "Test till"}, {"branchId", branchId}});
        if (registered.status != 200 || !registered.data()["registered"].get<bool>()) {
            throw std::runtime_error("registration failed: " + registered.raw.toStdString());
        }
    }
    return m_token;
}

// The condition is tested before the clock, so one that already holds succeeds even with a timeout
// of zero. The short sleep keeps the loop from using a full core.
bool waitUntil(const std::function<bool()> &predicate, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!predicate()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Tax is added on top of the price and each step is rounded to cents. The defaults give 2 * 2.75 =
// 5.50, tax 0.88 and total 6.38. With a single item, the order's subtotal and total equal those of
// the line.
Json orderElement(const QString &idempotencyKey, int productId, double quantity, double unitPrice, int channelId)
{
    const double before = roundCents(quantity * unitPrice);
    // The rate must match the tax_percentage of 16.0 written below.
    const double tax = roundCents(before * 0.16);
    return Json{
        {"idempotency_key", toStd(idempotencyKey)},
        {"channel_id", channelId},
        {"discount_note", nullptr},
        {"customer_name", nullptr},
        {"customer_phone", nullptr},
        {"notes", nullptr},
        {"placed_offline", false},
        {"subtotal", before},
        {"total", roundCents(before + tax)},
        {"pricing_mode", "exclusive"},
        {"items", Json::array({{{"product_id", productId},
                                {"product_variant_id", productId * 10 + 1},
                                {"product_name", "Line"},
                                {"quantity", quantity},
                                {"unit_price", unitPrice},
                                {"total_before_discount", before},
                                {"discount_amount", 0.0},
                                {"total_after_discount", before},
                                {"tax_percentage", 16.0},
                                {"tax_amount", tax},
                                {"total_after_tax", roundCents(before + tax)}}})},
        {"payment", {{"method", "Cash"}, {"payment_method_id", 1}, {"amount", roundCents(before + tax)}}},
        {"placed_at", "2026-03-01T10:00:00.000Z"},
    };
}

}  // namespace vds::test
