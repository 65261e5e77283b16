#include "data/core/network/qt_http_client.h"

#include "core/network/transport_exception.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>
#include <stdexcept>

namespace {

struct DeleteLater
{
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// Errors of the connection itself (sockets, host lookup, TLS, timeouts, proxies) and malformed
// answers, as opposed to errors Qt derives from an HTTP status.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code > 0 && code < 200) || error == QNetworkReply::ProtocolFailure;
}

} // namespace

QtHttpClient::QtHttpClient(std::chrono::milliseconds transferTimeout) : m_transferTimeout(transferTimeout)
{
}

QCoro::Task<HttpResponse> QtHttpClient::send(HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : std::as_const(request.headers))
        networkRequest.setRawHeader(name, value);
    if (m_transferTimeout.count() > 0)
        networkRequest.setTransferTimeout(static_cast<int>(m_transferTimeout.count()));

    QNetworkReply *rawReply = nullptr;
    if (request.method == "GET")
        rawReply = m_network.get(networkRequest);
    else if (request.method == "POST")
        rawReply = m_network.post(networkRequest, request.body.value_or(QByteArray()));
    else
        throw std::invalid_argument("HTTP method " + request.method.toStdString() + " is not supported");
    std::unique_ptr<QNetworkReply, DeleteLater> reply(rawReply);

    co_await rawReply;

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isTransportError(error))
        throw TransportException(error, reply->errorString());
    if (!status.isValid()) {
        // An address the transport cannot serve at all is a setup mistake, not a lost connection.
        if (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolInvalidOperationError)
            throw std::runtime_error(reply->errorString().toStdString());
        throw TransportException(error, reply->errorString());
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.body = reply->readAll();
    const auto pairs = reply->rawHeaderPairs();
    for (const auto &pair : pairs)
        response.headers.append({pair.first, pair.second});
    co_return response;
}

void QtHttpClient::close()
{
    m_network.clearConnectionCache();
}
