#include "data/core/network/qt_http_client.h"

#include "core/logging/log_categories.h"
#include "core/network/transport_exception.h"
#include "core/utils/heap_release.h"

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

// The connection broke, timed out or garbled the answer while it was arriving: whatever status
// came first, the body is cut short. Such an answer counts as none, so an order the backend may have
// taken is queued (its idempotency key keeps the upload from doubling it) rather than failing on a
// half-read body.
bool isCutOff(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default:
        return false;
    }
}

// Room reserved up front only for lengths a real answer has; the slack lets a JSON reader that reads
// in blocks past the end use the body without copying it.
constexpr qint64 maxReservedBytes = qint64(1) << 30;
constexpr qsizetype readerSlackBytes = 64;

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

    // The body is taken as it arrives, into room made once from its announced length: a large answer
    // is then never copied in one piece on this thread when it ends.
    // Shared with the handlers: a reply abandoned with this task may still signal before it is deleted.
    auto body = std::make_shared<QByteArray>();
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, rawReply, [rawReply, body]() {
        bool known = false;
        const qint64 length = rawReply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > body->capacity() && length < maxReservedBytes) {
            body->reserve(static_cast<qsizetype>(length) + readerSlackBytes);
            adviseLargePages(body->data(), static_cast<std::size_t>(length));
        }
    });
    QObject::connect(rawReply, &QNetworkReply::readyRead, rawReply,
                     [rawReply, body]() { body->append(rawReply->readAll()); });
    if (request.onReceived) {
        QObject::connect(rawReply, &QNetworkReply::downloadProgress, rawReply,
                         [report = request.onReceived](qint64 received, qint64 total) { report(received, total); });
    }

    co_await rawReply;

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status is an answer, even one Qt also flags as an error (407 from a proxy that wants
    // credentials, 401, too many redirects): the status rules above this layer decide what it means.
    if (!status.isValid() || isCutOff(error)) {
        // An address the transport cannot serve at all is a setup mistake, not a lost connection.
        if (!status.isValid()
            && (error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolInvalidOperationError))
            throw std::runtime_error(reply->errorString().toStdString());
        throw TransportException(error, reply->errorString());
    }
    if (static_cast<int>(error) > 0 && static_cast<int>(error) < 200) {
        // The enum, not errorString(): Qt's text can quote the whole address with its query.
        qCWarning(lcNetwork).noquote().nospace() << request.method << ' ' << request.url.path() << " answered "
                                                 << status.toInt() << " with " << error;
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    body->append(reply->readAll());
    response.body = std::move(*body);
    const auto pairs = reply->rawHeaderPairs();
    for (const auto &pair : pairs)
        response.headers.append({pair.first, pair.second});
    co_return response;
}

void QtHttpClient::close()
{
    m_network.clearConnectionCache();
}
