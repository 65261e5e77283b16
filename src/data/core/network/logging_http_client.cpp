#include "data/core/network/logging_http_client.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"

#include <QElapsedTimer>

QCoro::Task<HttpResponse> LoggingHttpClient::send(HttpRequest request)
{
    if (!m_enabled)
        co_return co_await m_inner.send(std::move(request));

    const QByteArray method = request.method;
    // The path alone: a query can carry a customer's phone number or a search text.
    const QString path = request.url.path();
    const qsizetype sent = request.body ? request.body->size() : 0;
    QElapsedTimer clock;
    clock.start();
    std::exception_ptr failure;
    try {
        HttpResponse response = co_await m_inner.send(std::move(request));
        qCDebug(lcNetwork).noquote().nospace() << method << ' ' << path << " -> " << response.statusCode << " in "
                                               << clock.elapsed() << " ms, sent " << sent << " B, received "
                                               << response.body.size() << " B";
        co_return response;
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure's text, never the request: its headers hold the bearer token, its body the cashier's data.
    qCDebug(lcNetwork).noquote().nospace() << method << ' ' << path << " failed after " << clock.elapsed()
                                           << " ms: " << exceptionMessage(failure);
    std::rethrow_exception(failure);
}
