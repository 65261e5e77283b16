// The call center on the real window against the demo backend: an order sent by the call center
// appears live with its popup, F6 accepts it and F10 places it with a payment method.
#include "e2e_support.h"

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Used twice with one value: the backend gets it through --admin-key when it starts, and admin()
// sends it in the X-Admin-Key header.
const QByteArray adminKey = "e2e-call-center-admin";

// POSTs to the backend's admin endpoint and answers the "data" object.
QJsonObject admin(const QString &origin, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Admin-Key", adminKey);
    QNetworkReply *reply = network.post(request, body);
    // post() just starts the request; the event loop that waitFor runs is what moves it along.
    // Nothing is thrown on failure: a timeout or a body that is not JSON parses to an empty
    // object, so the caller reads empty strings for id and reference.
    e2e::waitFor([&] { return reply->isFinished(); }, 10s);
    const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
    reply->deleteLater();
    return answer.value(QStringLiteral("data")).toObject();
}

// Finds the list row whose whole text is the reference. The row comes back with its "rect", which
// is what the test clicks, and nullopt means the latest snapshot does not show it.
std::optional<QJsonObject> listRow(const e2e::Probe &probe, const QString &reference)
{
    for (const QJsonObject &row : probe.items(QStringLiteral("callCenterList"))) {
        if (row.value(QStringLiteral("text")).toString() == reference)
            return row;
    }
    return std::nullopt;
}

// Compares the whole message, so a popup for another order does not count. Several popups may be
// up together, hence the loop.
bool popupSays(const e2e::Probe &probe, const QString &text)
{
    for (const QJsonObject &label : probe.widgets(QStringLiteral("statusPopupMessage"))) {
        if (label.value(QStringLiteral("text")).toString() == text)
            return true;
    }
    return false;
}

// Reads one value straight from the backend's database, opened read-only because the backend is
// still using the file. Parameters are numbered from 1 and columns from 0. When no row matches,
// the answer is an empty string, which the test's isEmpty() check relies on.
QString column(const QString &databaseFile, const char *sql, const QString &id)
{
    SQLite::Database database(databaseFile.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(database, sql);
    query.bind(1, id.toStdString());
    return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
}

// One scenario in which the steps build on each other: the order that is sent is the one selected,
// accepted and placed. ASSERT guards what later steps depend on; EXPECT is for side checks that
// need not stop the run.
TEST(CallCenterE2ETest, AnOrderArrivesLiveIsAcceptedAndPlaced)
{
    e2e::SignedInTill till(QStringLiteral("Call center till"), QStringLiteral("e2e-call-center-terminal"),
                           {QStringLiteral("--admin-key"), QString::fromLatin1(adminKey)});
    // Has to come before the references below: after a failed start the objects behind server(),
    // client() and probe() may not have been created.
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::DemoServer &server = till.server();
    e2e::Client &client = till.client();
    const e2e::Probe &probe = till.probe();
    const std::optional<e2e::Window> window = till.window();
    const QString serverDir = till.serverDir();

    // Ctrl+2: the call center, live.
    e2e::key(QStringLiteral("ctrl+2"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            // The label is missing until the panel is open, so the list is checked before
            // constFirst(). Only the end of the text is compared, which leaves room for words in
            // front of "Live".
            const QList<QJsonObject> state = p.widgets(QStringLiteral("callCenterConnection"));
            return !state.isEmpty() && state.constFirst().value(QStringLiteral("text")).toString().endsWith(QStringLiteral("Live"));
        },
        20s))
        << client.output().toStdString();

    // A first order, listed either by the catch-up that follows the connection or live; once it is
    // listed that catch-up has run, so the next order can only come live, with its popup.
    const QJsonObject first = admin(server.origin(), QStringLiteral("/admin/call-center/orders"), R"({"branchId": 1})");
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) { return listRow(p, first.value(QStringLiteral("reference")).toString()).has_value(); },
        20s))
        << client.output().toStdString();

    // The call center sends an order to this branch: listed, with its popup.
    const QJsonObject sent = admin(server.origin(), QStringLiteral("/admin/call-center/orders"), R"({"branchId": 1})");
    const QString id = sent.value(QStringLiteral("id")).toString();
    const QString reference = sent.value(QStringLiteral("reference")).toString();
    // An empty id means the admin call gave no usable answer. Stopping here keeps that apart from
    // an order that was sent but did not show up.
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) {
            // Row and popup must both be there in the same poll. The reference is part of the
            // popup's text, so the popup of the first order cannot satisfy this.
            return listRow(p, reference).has_value() && popupSays(p, QStringLiteral("New call-center order ") + reference);
        },
        20s))
        << client.output().toStdString();
    // The probe tells what the widgets hold, not that the pixels are drawn; the pause gives the
    // window time to paint before the screen is read.
    QThread::msleep(300);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_call_center_en")));

    // Select it, accept with F6.
    e2e::click(e2e::Probe::centre(*listRow(probe, reference)));
    // F6 carries no order of its own, so the detail pane must show this reference first. Without
    // the wait the key could arrive before the click has taken effect.
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) {
            const QList<QJsonObject> title = p.widgets(QStringLiteral("callCenterDetailReference"));
            return !title.isEmpty() && title.constFirst().value(QStringLiteral("text")).toString() == reference;
        },
        10s));
    e2e::key(QStringLiteral("F6"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return popupSays(p, QStringLiteral("Order accepted")); }, 20s))
        << client.output().toStdString();
    const QString database = QDir(serverDir).filePath(QStringLiteral("vantro_demo_server.db"));
    // The popup is the client's view; the row shows that the backend stored the new status too.
    EXPECT_EQ(column(database, "SELECT status FROM call_center_orders WHERE id = ?", id), QStringLiteral("accepted"));
    EXPECT_TRUE(probe.widgets(QStringLiteral("callCenterAccept")).isEmpty()) << "accepted orders have no Accept";

    // F10 asks for the payment method, then places it.
    ASSERT_TRUE(e2e::placeWithFirstPaymentMethod(probe)) << client.output().toStdString();
    // The helper returns as soon as it has clicked Continue, so the result is awaited here: the
    // dialog gone and the order off the list.
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) { return p.modal().isEmpty() && !listRow(p, reference).has_value(); }, 30s))
        << client.output().toStdString();
    EXPECT_EQ(column(database, "SELECT status FROM call_center_orders WHERE id = ?", id), QStringLiteral("placed"));
    // Looks the order up by its call-center id; whatever id the new row has, finding one is
    // enough.
    EXPECT_FALSE(column(database, "SELECT id FROM orders WHERE call_center_order_id = ?", id).isEmpty())
        << "the placed order is in the backend's history";

    // Arabic: the panel mirrored.
    admin(server.origin(), QStringLiteral("/admin/call-center/orders"), R"({"branchId": 1})");
    // The order sent just above is there so that the mirrored list has a row to show, since the
    // one before it has been placed and left the list.
    e2e::focus(*window);
    e2e::key(QStringLiteral("ctrl+1"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return !p.widgets(QStringLiteral("orderCartPanel")).isEmpty(); }, 10s));
    e2e::key(QStringLiteral("F1"));
    // The language switch is recognised by layout instead of by text: right to left, the sidebar's
    // centre lies to the right of the cart's.
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> sidebar = p.widgets(QStringLiteral("orderSidebar"));
            const QList<QJsonObject> cart = p.widgets(QStringLiteral("orderCartPanel"));
            return !sidebar.isEmpty() && !cart.isEmpty()
                   && e2e::Probe::centre(sidebar.constFirst()).x() > e2e::Probe::centre(cart.constFirst()).x();
        },
        10s));
    e2e::key(QStringLiteral("ctrl+2"));
    // The same test for the call center: the list to the right of the detail pane, and at least
    // one row in it, so the screenshot is not of an empty panel.
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> list = p.widgets(QStringLiteral("callCenterList"));
            const QList<QJsonObject> detail = p.widgets(QStringLiteral("callCenterDetailScroll"));
            return !list.isEmpty() && !detail.isEmpty() && !p.items(QStringLiteral("callCenterList")).isEmpty()
                   && e2e::Probe::centre(list.constFirst()).x() > e2e::Probe::centre(detail.constFirst()).x();
        },
        10s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_call_center_ar")));
    // A probe file can outlive the process that wrote it, so the checks above do not prove that
    // the client is still up.
    EXPECT_TRUE(client.isRunning());
}

} // namespace
