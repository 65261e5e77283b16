#pragma once

#include "data/core/network/http_client.h"

#include <QNetworkAccessManager>

#include <chrono>

// The platform transport. A request that receives no byte for `transferTimeout` is abandoned and
// fails like a lost connection (TransportException).
class QtHttpClient : public HttpClient
{
public:
    explicit QtHttpClient(std::chrono::milliseconds transferTimeout = std::chrono::seconds(30));

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override;

    std::chrono::milliseconds transferTimeout() const { return m_transferTimeout; }

private:
    QNetworkAccessManager m_network;
    std::chrono::milliseconds m_transferTimeout;
};
