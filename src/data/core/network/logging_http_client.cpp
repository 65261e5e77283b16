#include "data/core/network/logging_http_client.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHttp, "vantro.http")

QCoro::Task<HttpResponse> LoggingHttpClient::send(HttpRequest request)
{
    if (!m_enabled)
        co_return co_await m_inner.send(std::move(request));

    const QByteArray method = request.method;
    const QString address = request.url.toDisplayString(QUrl::RemoveUserInfo);
    QElapsedTimer clock;
    clock.start();
    try {
        HttpResponse response = co_await m_inner.send(std::move(request));
        qCDebug(lcHttp).noquote() << method << address << "->" << response.statusCode << clock.elapsed() << "ms";
        co_return response;
    } catch (const std::exception &error) {
        qCDebug(lcHttp).noquote() << method << address << "failed after" << clock.elapsed() << "ms:" << error.what();
        throw;
    }
}
