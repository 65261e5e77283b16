/*
 * Sends broken input at two levels and checks that the server refuses it and goes on answering.
 * The first test posts a set of bad JSON bodies to a list of endpoints through the normal client;
 * the second writes raw bytes to a socket, because a proper HTTP client would not produce such
 * requests. Both finish with an ordinary request that must succeed.
 */
#include "support/test_server.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

// Every endpoint answers bad input with 400 or 422 and a message, and the server keeps serving.
TEST(ServerMalformed, BadBodiesGet400Or422WithAMessage)
{
    TestServer server;
    server.signIn();
    // A real order is placed first, so that the refund address exists and its answers are about
    // the body and not about a missing order.
    const QString order = QString::number(
        server.post(QStringLiteral("/orders/bulk"), Json{{"orders", {orderElement(QStringLiteral("m-1"))}}})
            .data()["results"][0]["order"]["id"]
            .get<int>());
    const QString callCenter = QStringLiteral("cc-7001");
    const QStringList posts = {
        QStringLiteral("/auth/login/desktop"), QStringLiteral("/auth/devices/register"), QStringLiteral("/sync/catalog"),
        QStringLiteral("/sync/favorites"), QStringLiteral("/orders/bulk"), QStringLiteral("/orders/%1/refunds").arg(order),
        QStringLiteral("/call-center-orders/%1/accept").arg(callCenter),
        QStringLiteral("/call-center-orders/%1/reject").arg(callCenter),
    };
    // The bodies range from broken syntax, through valid JSON that is not an object, to objects
    // with fields of the wrong type. The last two are bytes that are not valid UTF-8 and 200000
    // opening brackets, which would exhaust the stack of a parser that recurses without a limit.
    // Each body goes to each path, also where its fields mean nothing.
    const QList<QByteArray> bodies = {
        "{", "not json", "[1,2,3]", "\"text\"", "42", "null", "{\"orders\": 5}", "{\"orders\": [1, null, \"x\"]}",
        "{\"orders\": [{\"idempotency_key\": 5}]}", "{\"orders\": [{\"idempotency_key\": \"a\", \"items\": \"none\"}]}",
        "{\"companyCode\": [], \"username\": {}, \"password\": true}", "{\"deviceName\": 5, \"branchId\": \"one\"}",
        "{\"lastSyncAt\": {\"a\": 1}}", "{\"productIds\": \"1,2\"}", "{\"productIds\": [1.5]}",
        "{\"items\": [{\"invoice_item_id\": \"x\", \"quantity\": 1}], \"idempotency_key\": \"z\"}",
        "{\"items\": [], \"idempotency_key\": \"\"}", "{\"version\": \"3\"}", "{\"version\": 1.5}", "{\"reason\": 12}",
        "{\"orders\": [{\"idempotency_key\": \"q\", \"channel_id\": 1, \"subtotal\": \"1\", \"total\": 1, \"items\": []}]}",
        QByteArray("{\"a\":\"\xff\xfe\"}"), QByteArray(200000, '['),
    };
    int checked = 0;
    for (const QString &path : posts) {
        for (const QByteArray &body : bodies) {
            const Reply reply = server.post(path, body);
            const std::string what = path.toStdString() + " <- " + body.left(60).toStdString();
            // Counted before the early continue, so accepted answers are included in the total of
            // 8 paths times 23 bodies, 184.
            ++checked;
            if (reply.status == 200) {
                // A bulk request is refused per order, inside a successful envelope; a sync treats
                // "lastSyncAt": null like a first sync; registration answers its "requires…" flags.
                const bool perOrder = path == QLatin1String("/orders/bulk");
                const bool benign = path == QLatin1String("/sync/catalog") || path == QLatin1String("/auth/devices/register");
                ASSERT_TRUE(perOrder || benign) << what << " answered 200";
                if (perOrder) {
                    // The envelope succeeds, so the refusal has to be looked for in each order's
                    // own result.
                    for (const Json &result : reply.data()["results"]) {
                        EXPECT_FALSE(result["success"].get<bool>()) << what;
                        EXPECT_EQ(result["status"], 422) << what;
                    }
                }
                continue;
            }
            EXPECT_TRUE(reply.status == 400 || reply.status == 422) << what << " answered " << reply.status;
            EXPECT_FALSE(reply.message().empty()) << what;
            EXPECT_FALSE(reply.json["success"].get<bool>()) << what;
        }
    }
    EXPECT_EQ(checked, posts.size() * bodies.size());
    EXPECT_EQ(server.get(QStringLiteral("/system/configuration")).status, 200) << "still serving";
}

TEST(ServerMalformed, BrokenHttpIsRefusedWithoutHarm)
{
    TestServer server;
    // In turn: no valid request line, a length that is no number, a chunked body, which this
    // server does not accept, a length of about 100 GB, and a header without a colon. The huge
    // length comes with no body at all, so the server must refuse on the header instead of waiting
    // for the data.
    const QList<QByteArray> requests = {
        "GARBAGE\r\n\r\n",
        "GET /api/v1/system/configuration HTTP/1.1\r\nContent-Length: banana\r\n\r\n",
        "POST /api/v1/orders/bulk HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
        "POST /api/v1/orders/bulk HTTP/1.1\r\nContent-Length: 99999999999\r\n\r\n",
        "GET /api/v1/system/configuration HTTP/1.1\r\nNoColonHere\r\n\r\n",
    };
    for (const QByteArray &bytes : requests) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server.port());
        ASSERT_TRUE(waitUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        socket.write(bytes);
        QByteArray answer;
        // An answer may come in pieces, so it is gathered until the JSON body shows a closing
        // brace or the server hangs up. Reading comes before the state check, so bytes that
        // arrived just ahead of the close are kept.
        waitUntil([&] {
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState || answer.contains("}");
        });
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 4")) << bytes.left(40).toStdString() << " -> " << answer.toStdString();
    }
    EXPECT_EQ(server.get(QStringLiteral("/system/configuration")).status, 200);
    EXPECT_EQ(server.get(QStringLiteral("/no/such/endpoint")).status, 404);
    // A known path with the wrong method is told apart from an unknown path.
    EXPECT_EQ(server.get(QStringLiteral("/orders/bulk")).status, 405);
}
