/*
 * Exercises the faults the server can be told to produce, so that a client's error handling can be
 * tried out. Rules arrive in two ways: as command line text parsed by FaultRule::parse and put
 * into the server's options, or as JSON posted to /admin/faults while it runs. A rule picks
 * requests by path and optionally method, then answers with a status, waits, hangs or drops the
 * connection. A rule with a count is used up by the requests it hits, after which the real answer
 * returns.
 */
#include "faults/fault_rules.h"
#include "support/test_server.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

TEST(ServerFaults, CommandLineRulesParse)
{
    QString error;
    // The text reads as an optional method, a path, "=", an action and an optional count: 503x2
    // means status 503 for two requests.
    const auto status = FaultRule::parse(QStringLiteral("POST /orders/bulk=503x2"), &error);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->method, "POST");
    EXPECT_EQ(status->path, QStringLiteral("/orders/bulk"));
    EXPECT_EQ(status->kind, FaultRule::Kind::status);
    EXPECT_EQ(status->status, 503);
    EXPECT_EQ(status->remaining, 2);
    const auto delay = FaultRule::parse(QStringLiteral("/sync/*=delay:250"), &error);
    ASSERT_TRUE(delay);
    EXPECT_EQ(delay->kind, FaultRule::Kind::delay);
    EXPECT_EQ(delay->delayMs, 250);
    // Without a count, remaining is -1 and the rule has no limit. Without a method it matches a
    // POST as well, and the star covers the rest of the path.
    EXPECT_EQ(delay->remaining, -1);
    EXPECT_TRUE(delay->matches("POST", QStringLiteral("/sync/catalog")));
    EXPECT_FALSE(delay->matches("POST", QStringLiteral("/orders/bulk")));
    EXPECT_EQ(FaultRule::parse(QStringLiteral("/channels=hang"), &error)->kind, FaultRule::Kind::hang);
    EXPECT_EQ(FaultRule::parse(QStringLiteral("/channels=dropx1"), &error)->kind, FaultRule::Kind::drop);
    // In turn: a success status, a path without its leading slash, a count of zero, an unknown
    // action, and no rule at all.
    for (const char *bad : {"/orders/bulk=200", "orders/bulk=503", "/x=503x0", "/x=teapot", ""}) {
        EXPECT_FALSE(FaultRule::parse(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(ServerFaults, ChosenStatusesAreAnsweredNTimesThenTheRealAnswer)
{
    TestServer server([](ServerOptions &o) {
        QString error;
        o.faults.push_back(*FaultRule::parse(QStringLiteral("POST /orders/bulk=503x2"), &error));
    });
    server.signIn();
    const Json body = {{"orders", {orderElement(QStringLiteral("fault-1"))}}};
    for (int i = 0; i < 2; ++i) {
        const Reply refused = server.post(QStringLiteral("/orders/bulk"), body);
        EXPECT_EQ(refused.status, 503);
        EXPECT_FALSE(refused.json["success"].get<bool>());
        EXPECT_FALSE(refused.message().empty());
    }
    // Read straight from the database, since a 503 alone would not show that the orders were left
    // unsaved.
    EXPECT_EQ(server.server().database().db().execAndGet("SELECT COUNT(*) FROM orders").getInt(), 0)
        << "a refused request changes nothing";
    EXPECT_EQ(server.post(QStringLiteral("/orders/bulk"), body).status, 200);

    for (int status : {408, 429, 500, 503, 409, 422}) {
        // With times set to 1, the first request uses up the rule and the second gets the real
        // 200. No rule is left over to disturb the next status in the loop.
        ASSERT_EQ(server.admin("POST", QStringLiteral("/admin/faults"),
                               Json{{"path", "/channels"}, {"method", "GET"}, {"status", status}, {"times", 1}})
                      .status,
                  201);
        const Reply reply = server.get(QStringLiteral("/channels"));
        EXPECT_EQ(reply.status, status);
        if (status == 429) {
            EXPECT_EQ(reply.header("Retry-After"), "1");
        }
        EXPECT_EQ(server.get(QStringLiteral("/channels")).status, 200) << status;
    }
    EXPECT_EQ(server.admin("POST", QStringLiteral("/admin/faults"), Json{{"path", "/channels"}, {"status", 200}}).status, 422);
    EXPECT_EQ(server.admin("POST", QStringLiteral("/admin/faults"), Json{{"status", 500}}).status, 422);
    EXPECT_EQ(server.send("POST", QStringLiteral("/admin/faults"), "{}", {{"X-Admin-Key", "guess"}}).status, 403);
}

TEST(ServerFaults, DelayHangAndDrop)
{
    TestServer server;
    server.signIn();
    server.admin("POST", QStringLiteral("/admin/faults"), Json{{"path", "/channels"}, {"delayMs", 400}, {"times", 1}});
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(server.get(QStringLiteral("/channels")).status, 200);
    // Slightly less than the 400 ms asked for, which leaves room for timer rounding.
    EXPECT_GE(timer.elapsed(), 390);

    server.admin("POST", QStringLiteral("/admin/faults"), Json{{"path", "/discounts"}, {"mode", "hang"}, {"times", 1}});
    // A hung request never gets an answer, so the client's own limit of 600 ms has to end it, and
    // the status stays 0.
    const Reply hung = server.send("GET", QStringLiteral("/discounts"), {}, {}, 600);
    EXPECT_EQ(hung.networkError, QStringLiteral("timeout"));
    EXPECT_EQ(hung.status, 0);

    server.admin("POST", QStringLiteral("/admin/faults"), Json{{"path", "/payment-methods"}, {"mode", "drop"}, {"times", 1}});
    const Reply dropped = server.get(QStringLiteral("/payment-methods"));
    EXPECT_FALSE(dropped.networkError.isEmpty());
    EXPECT_TRUE(dropped.json.is_discarded()) << "only half an answer arrived";

    // Everything answers normally afterwards, and the rules are gone.
    EXPECT_EQ(server.get(QStringLiteral("/discounts")).status, 200);
    EXPECT_EQ(server.get(QStringLiteral("/payment-methods")).status, 200);
    EXPECT_TRUE(server.admin("GET", QStringLiteral("/admin/faults")).data()["faults"].empty());
}
