/*
 * Launches the demo server as a child process, learns its address from the line it prints, and
 * then works with it in two ways: admin calls over HTTP, and direct access to the SQLite file in
 * its data folder. start() sets the origin that admin calls build their URLs on, and restart()
 * takes the old port back out of it. Startup either ends with a known origin or throws.
 */
#include "support/demo_backend.h"

#include "support/api_test_env.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace test {

namespace {
// Given to the server on its command line and sent back in each admin request's header, so both
// uses must keep sharing this constant.
const QByteArray adminKey = "auth-tests-admin-key";
}

const QString DemoBackend::companyCode = QStringLiteral("DEMO");
const QString DemoBackend::manager = QStringLiteral("manager");
const QString DemoBackend::cashier = QStringLiteral("cashier");
const QString DemoBackend::password = QStringLiteral("demo1234");

DemoBackend::DemoBackend(QStringList extraArguments) : m_extraArguments(std::move(extraArguments))
{
    start(QStringLiteral("0"));
}

void DemoBackend::restart()
{
    stop();
    const QString port = m_origin.section(u':', -1);
    // start() waits for a non-empty origin, so a leftover one would end that wait before the new
    // process is listening.
    m_origin.clear();
    start(port);
}

void DemoBackend::start(const QString &port)
{
    m_process.setProgram(QStringLiteral(VANTRO_DEMO_SERVER_PATH));
    m_process.setArguments(QStringList{QStringLiteral("--port"), port, QStringLiteral("--data-dir"),
                                       m_dir.path(), QStringLiteral("--admin-key"), QString::fromLatin1(adminKey),
                                       QStringLiteral("--quiet")}
                           + m_extraArguments);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();

    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)/api/v1"));
    // The announcement may arrive in pieces, so output is collected and the whole of it matched
    // again on each poll.
    QByteArray output;
    const bool up = waitUntil(
        [&] {
            output += m_process.readAllStandardOutput();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
            if (match.hasMatch())
                m_origin = match.captured(1);
            // A process that has already exited ends the wait early; the empty origin then leads
            // to the throw below, with the collected output in the message.
            return !m_origin.isEmpty() || m_process.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(20));
    if (!up || m_origin.isEmpty())
        throw std::runtime_error("the demo backend did not start: " + output.toStdString());
    m_baseUrl = m_origin + QStringLiteral("/api/v1");
}

DemoBackend::~DemoBackend()
{
    stop();
}

void DemoBackend::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waits up to five seconds for the process to be gone, since restart() asks for the same port
    // right afterwards.
    m_process.waitForFinished(5000);
}

QByteArray DemoBackend::admin(const QByteArray &path, const QByteArray &json)
{
    return adminCall(path, json);
}

QByteArray DemoBackend::adminGet(const QByteArray &path)
{
    return adminCall(path, std::nullopt);
}

// A body, even an empty one, makes this a POST; nullopt makes it a GET. The path is appended to
// the origin without "/api/v1".
QByteArray DemoBackend::adminCall(const QByteArray &path, const std::optional<QByteArray> &json)
{
    QNetworkRequest request(QUrl(m_origin + QString::fromLatin1(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("X-Admin-Key", adminKey);
    QNetworkReply *reply = json ? m_network.post(request, *json) : m_network.get(request);
    const bool finished = waitUntil([reply] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    // Status and body are read first, and the reply is released before the throw so that both
    // outcomes free it.
    reply->deleteLater();
    if (!finished || status >= 300)
        throw std::runtime_error("admin call " + path.toStdString() + " failed: " + body.toStdString());
    return body;
}

void DemoBackend::addFault(const QByteArray &json)
{
    admin("/admin/faults", json);
}

void DemoBackend::clearFaults()
{
    admin("/admin/faults/clear", "{}");
}

void DemoBackend::setBranchActive(int branchId, bool active)
{
    SQLite::Database db(m_dir.filePath(QStringLiteral("vantro_demo_server.db")).toStdString(), SQLite::OPEN_READWRITE);
    // The server may hold a lock on the same file, so wait up to five seconds instead of failing
    // at once.
    db.setBusyTimeout(5000);
    SQLite::Statement update(db, "UPDATE branches SET is_active = ? WHERE id = ?");
    update.bind(1, active ? 1 : 0);
    update.bind(2, branchId);
    // exec() returns the number of rows matched by the update: an unknown id gives 0, while
    // setting a branch to the state it already has still gives 1.
    if (update.exec() != 1)
        throw std::runtime_error("no such branch in the demo backend");
}

} // namespace test

namespace test {

// Keys come in order of row id, and a key stored on two orders is listed twice, so tests can
// detect repeats.
QStringList DemoBackend::orderKeys()
{
    SQLite::Database db(m_dir.filePath(QStringLiteral("vantro_demo_server.db")).toStdString(), SQLite::OPEN_READONLY);
    db.setBusyTimeout(5000);
    SQLite::Statement query(db, "SELECT idempotency_key FROM orders ORDER BY id");
    QStringList keys;
    while (query.executeStep())
        keys.append(QString::fromStdString(query.getColumn(0).getString()));
    return keys;
}

} // namespace test
