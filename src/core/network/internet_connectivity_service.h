#pragma once

#include <QCoroTask>

class ConnectionChecker;

// The question the HTTP client asks before every request: one probe of the shared checker.
class InternetConnectivityService
{
public:
    explicit InternetConnectivityService(ConnectionChecker &checker) : m_checker(checker) {}
    virtual ~InternetConnectivityService() = default;

    virtual QCoro::Task<bool> hasConnection();

private:
    ConnectionChecker &m_checker;
};
