/*
 * Requests take one path: get and post call send, which builds the URL, headers and body, awaits
 * the transport and turns failures into ApiException. The envelope calls then pass the body to
 * decodeEnvelope, which parses it, lets the update handler look at the object and reads the
 * envelope. Decoding runs outside send, so a DecodingException reaches the caller unwrapped. The
 * token and the offline flag are read before the transport is awaited, so changing them does not
 * affect a request already on its way.
 */
#include "data/core/api/api_client.h"

#include "data/core/api/app_update_handler.h"
#include "data/core/api/api_endpoints.h"
#include "data/core/api/api_request_context.h"
#include "data/core/network/api_exception.h"
#include "core/network/no_internet_exception.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>
#include <stdexcept>

namespace {

// A null value marks a failed parse, with the reason in error. The shared pointer lets the result
// be copied out of a future without copying the JSON tree.
struct ParsedBody
{
    std::shared_ptr<Json> value;
    QString error;
};

// Turns a parse exception into a plain result, because one thrown on a pool thread could not reach
// the awaiting coroutine by itself.
ParsedBody parseBody(const QByteArray &body)
{
    try {
        return {std::make_shared<Json>(JsonRead::parse(body)), {}};
    } catch (const std::exception &error) {
        return {nullptr, QString::fromUtf8(error.what())};
    }
}

QFuture<ParsedBody> parseInBackground(QByteArray body)
{
    // QPromise can only be moved; the shared pointer makes the lambda below copyable and keeps the
    // promise alive until the worker has finished it.
    auto promise = std::make_shared<QPromise<ParsedBody>>();
    QFuture<ParsedBody> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, body] {
        promise->addResult(parseBody(body));
        promise->finish();
    });
    return future;
}

} // namespace

ApiClient::ApiClient(QString baseUrl, HttpClient &transport, ApiRequestContext &context,
                     AppUpdateHandler *updateHandler)
    : m_baseUrl(std::move(baseUrl)), m_transport(transport), m_context(context), m_updateHandler(updateHandler)
{
    if (!m_baseUrl.endsWith(u'/'))
        m_baseUrl.append(u'/');
}

QUrl ApiClient::resolve(const QString &path) const
{
    // Drops one leading slash because the base already ends with one: a base ending in "v1/" and
    // "/channels" give "v1/channels".
    const QString relative = path.startsWith(u'/') ? path.mid(1) : path;
    return QUrl(m_baseUrl + relative);
}

HttpHeaders ApiClient::headers() const
{
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    headers.append(m_context.requiredHeaders());
    // An empty token counts as no token, so a bare "Bearer " is not sent.
    if (m_bearerToken && !m_bearerToken->isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), QByteArray("Bearer ") + m_bearerToken->toUtf8()});
    return headers;
}

QCoro::Task<HttpResponse> ApiClient::get(QString path)
{
    co_return co_await send(QByteArrayLiteral("GET"), std::move(path), std::nullopt);
}

QCoro::Task<HttpResponse> ApiClient::post(QString path, std::optional<Json> body, HttpProgress onReceived)
{
    co_return co_await send(QByteArrayLiteral("POST"), std::move(path), std::move(body), std::move(onReceived));
}

QCoro::Task<HttpResponse> ApiClient::send(QByteArray method, QString path, std::optional<Json> body,
                                          HttpProgress onReceived)
{
    try {
        if (method != "GET" && method != "POST")
            throw std::invalid_argument("HTTP method " + method.toStdString() + " is not supported");
        // Compares the whole path, so an allowed path with a query added would also fail as
        // offline. The throw sits inside the try block and passes through the handlers below like
        // a transport failure.
        if (m_offlineSession && path != ApiEndpoints::desktopLogin && path != ApiEndpoints::systemConfiguration)
            throw NoInternetException();
        HttpRequest request;
        request.method = method;
        request.url = resolve(path);
        request.headers = headers();
        if (body)
            request.body = JsonRead::serialize(*body);
        request.onReceived = std::move(onReceived);
        HttpResponse response = co_await m_transport.send(std::move(request));
        if (response.statusCode >= 400)
            throw ApiException(response.statusCode, QString::fromUtf8(response.body));
        co_return response;
    } catch (const ApiException &) {
        // This handler comes first to keep the real status, such as 404; the ones below would
        // replace it with 0.
        throw;
    } catch (const std::exception &error) {
        // Status 0 stands for a failure without an HTTP error status; the original exception
        // travels along as the cause.
        throw ApiException(0, QString::fromUtf8(error.what()), std::current_exception());
    } catch (...) {
        throw ApiException(0, QStringLiteral("Unknown failure"), std::current_exception());
    }
}

QCoro::Task<BaseApiResponse<Json>> ApiClient::getEnvelope(QString path)
{
    HttpResponse response = co_await get(std::move(path));
    co_return co_await decodeEnvelope(std::move(response.body));
}

QCoro::Task<BaseApiResponse<Json>> ApiClient::postEnvelope(QString path, std::optional<Json> body)
{
    HttpResponse response = co_await post(std::move(path), std::move(body));
    co_return co_await decodeEnvelope(std::move(response.body));
}

QCoro::Task<BaseApiResponse<Json>> ApiClient::decodeEnvelope(QByteArray body)
{
    ParsedBody parsed;
    // A body of exactly 256 * 1024 = 262144 bytes already goes to a worker; one byte less is
    // parsed right here.
    if (body.size() >= backgroundParseThreshold)
        parsed = co_await parseInBackground(std::move(body));
    else
        parsed = parseBody(body);
    // The pointer decides, not the error text. A body holding the JSON literal null parses to a
    // non-null pointer and is refused by the object check instead.
    if (!parsed.value)
        throw DecodingException(parsed.error);
    Json &json = *parsed.value;
    if (!json.is_object())
        throw DecodingException(QStringLiteral("The response body is not a JSON object"));
    // Has to come before readEnvelope, which is given the object by move. It also means an
    // announcement is handled even when reading the envelope fails.
    if (m_updateHandler)
        m_updateHandler->processResponseJson(json);
    co_return readEnvelope(std::move(json));
}
