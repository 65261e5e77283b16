/*
 * Runs a Node.js script with pusher-js as a child process against a demo server in this process,
 * then reads the script's exit code and printed lines to see that it subscribed and got an event.
 * Node and the installed package are preconditions: without them the test fails instead of being
 * skipped.
 */
#include "support/test_server.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

// The official JavaScript client must connect, subscribe to the private channel through our auth
// endpoint and receive a call-center event.
TEST(ServerPusherJs, OfficialClientSubscribesAndReceivesAnEvent)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString dir = qEnvironmentVariable("VANTRO_SERVER_NODE_DIR");
    ASSERT_FALSE(node.isEmpty()) << "Node.js is needed; run scripts/setup.sh";
    ASSERT_TRUE(QFileInfo::exists(dir + QStringLiteral("/node_modules/pusher-js/package.json")))
        << "pusher-js is not installed in " << dir.toStdString() << "; run server/scripts/setup.sh";

    TestServer server;
    const QString token = server.signIn();
    QProcess process;
    process.setWorkingDirectory(dir);
    process.start(node, {QStringLiteral("subscribe_and_receive.js"), QString::number(server.port()), token,
                         QString::fromLatin1(TestServer::adminKey)});
    // waitUntil keeps Qt events flowing while the script talks to the server, which a blocking
    // wait on the process would not.
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 30000)) << "node did not finish";
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    ASSERT_EQ(process.exitCode(), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("SUBSCRIBED private-call-center.branch.1")));
    const qsizetype at = out.indexOf(QStringLiteral("EVENT "));
    ASSERT_GE(at, 0) << out.toStdString();
    // Skips the six characters of the marker and parses the rest of that line, so later output
    // does not disturb the JSON.
    const Json event = Json::parse(out.mid(at + 6).section(QLatin1Char('\n'), 0, 0).toStdString());
    EXPECT_EQ(event["data"]["action"], "sent");
    EXPECT_EQ(event["data"]["order"]["branchId"], 1);
    EXPECT_TRUE(event["socketId"].is_string());
}
