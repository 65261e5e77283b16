#pragma once

#include "support/temp_dir.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

namespace test {

// The demo backend as a child process on a free loopback port, with its own data folder.
// Throws std::runtime_error when it does not come up.
class DemoBackend
{
public:
    static const QString companyCode;
    static const QString manager;
    static const QString cashier;
    static const QString password;

    explicit DemoBackend(QStringList extraArguments = {});
    ~DemoBackend();
    DemoBackend(const DemoBackend &) = delete;
    DemoBackend &operator=(const DemoBackend &) = delete;

    // "http://127.0.0.1:<port>/api/v1"
    QString baseUrl() const { return m_baseUrl; }
    // Ends the process; its port is closed afterwards.
    void stop();
    // Starts it again after stop(), on the same port with the same data (a backend back from an outage).
    void restart();

    // Plans a fault through the admin endpoint, e.g. {"path":"/printers","method":"GET","status":500,"times":-1}.
    void addFault(const QByteArray &json);
    void clearFaults();
    // The demo data has two active branches; tests that need one switch the other off in the
    // server's own database file.
    void setBranchActive(int branchId, bool active);
    // The idempotency key of every order the backend holds, read from its own database file.
    QStringList orderKeys();
    // POSTs to an admin endpoint (README of the server) and answers the body; throws on a failure.
    QByteArray admin(const QByteArray &path, const QByteArray &json);
    // GETs an admin endpoint (e.g. "/admin/status") and answers the body; throws on a failure.
    QByteArray adminGet(const QByteArray &path);
    // "http://127.0.0.1:<port>"
    QString origin() const { return m_origin; }

private:
    void start(const QString &port);
    QByteArray adminCall(const QByteArray &path, const std::optional<QByteArray> &json);

    TestTempDir m_dir;
    QProcess m_process;
    QString m_baseUrl;
    QString m_origin;
    QNetworkAccessManager m_network;
    QStringList m_extraArguments;
};

} // namespace test
