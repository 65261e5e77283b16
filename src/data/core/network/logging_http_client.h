#pragma once

#include "data/core/network/http_client.h"

// Optional request log (method, path, status, time, sizes) in the network category. Headers,
// queries and bodies are never logged: they carry the bearer token and the cashier's data.
// Switched off, it only forwards.
class LoggingHttpClient : public HttpClient
{
public:
    LoggingHttpClient(HttpClient &inner, bool enabled) : m_inner(inner), m_enabled(enabled) {}

    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    void close() override { m_inner.close(); }

    bool isEnabled() const { return m_enabled; }

private:
    HttpClient &m_inner;
    bool m_enabled;
};
