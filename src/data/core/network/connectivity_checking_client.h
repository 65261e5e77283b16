#pragma once

#include "data/core/network/http_client.h"

class InternetConnectivityService;

// Refuses to send while offline and reports a lost connection as NoInternetException.
class ConnectivityCheckingClient : public HttpClient
{
public:
    ConnectivityCheckingClient(HttpClient &inner, InternetConnectivityService &connectivity)
        : m_inner(inner), m_connectivity(connectivity)
    {
    }

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override { m_inner.close(); }

private:
    HttpClient &m_inner;
    InternetConnectivityService &m_connectivity;
};
