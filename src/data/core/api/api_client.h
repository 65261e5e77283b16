#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/json_readers.h"
#include "data/core/network/http_client.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>
#include <type_traits>

class ApiRequestContext;
class AppUpdateHandler;

// The JSON-over-HTTP client of the backend. Builds addresses from the base URL, adds the standard
// headers, and raises ApiException for a status of 400 or more and for any other failure while
// sending. Successful answers are shown to the update handler before their envelope is read.
class ApiClient
{
public:
    ApiClient(QString baseUrl, HttpClient &transport, ApiRequestContext &context,
              AppUpdateHandler *updateHandler = nullptr);

    // Always ends with "/".
    const QString &baseUrl() const { return m_baseUrl; }
    // The base URL followed by the path without one leading "/".
    QUrl resolve(const QString &path) const;
    // Headers of the next request, in the order they are sent.
    HttpHeaders headers() const;

    // A token ends an offline session.
    void setBearerToken(const QString &token)
    {
        m_bearerToken = token;
        m_offlineSession = false;
    }
    void clearBearerToken()
    {
        m_bearerToken.reset();
        m_offlineSession = false;
    }
    // A session signed in on the terminal alone has no token: while it lasts, every request but the
    // sign-in and the configuration fails as offline before anything is sent.
    void beginOfflineSession()
    {
        m_bearerToken.reset();
        m_offlineSession = true;
    }
    bool isOfflineSession() const { return m_offlineSession; }
    const std::optional<QString> &bearerToken() const { return m_bearerToken; }

    // The raw answer of a request whose status is below 400.
    QCoro::Task<HttpResponse> get(QString path);
    // `onReceived` follows the answer's body as it arrives.
    QCoro::Task<HttpResponse> post(QString path, std::optional<Json> body = std::nullopt, HttpProgress onReceived = {});

    // The envelope of the answer with its data object kept as it came.
    QCoro::Task<BaseApiResponse<Json>> getEnvelope(QString path);
    QCoro::Task<BaseApiResponse<Json>> postEnvelope(QString path, std::optional<Json> body);

    // The envelope with its data object read by `reader` (Json -> T).
    template<typename Reader>
    auto getEnvelope(QString path, Reader reader)
        -> QCoro::Task<BaseApiResponse<std::invoke_result_t<Reader, const Json &>>>
    {
        const BaseApiResponse<Json> raw = co_await getEnvelope(std::move(path));
        co_return raw.mapData(reader);
    }

    template<typename Reader>
    auto postEnvelope(QString path, std::optional<Json> body, Reader reader)
        -> QCoro::Task<BaseApiResponse<std::invoke_result_t<Reader, const Json &>>>
    {
        const BaseApiResponse<Json> raw = co_await postEnvelope(std::move(path), std::move(body));
        co_return raw.mapData(reader);
    }

    // Decodes a successful answer's body (large bodies off the event-loop thread), hands the object
    // to the update handler and reads the envelope. Throws DecodingException.
    QCoro::Task<BaseApiResponse<Json>> decodeEnvelope(QByteArray body);

    // Bodies from this size on are parsed on a worker thread.
    static constexpr qsizetype backgroundParseThreshold = 256 * 1024;

private:
    QCoro::Task<HttpResponse> send(QByteArray method, QString path, std::optional<Json> body,
                                   HttpProgress onReceived = {});

    QString m_baseUrl;
    HttpClient &m_transport;
    ApiRequestContext &m_context;
    AppUpdateHandler *m_updateHandler;
    std::optional<QString> m_bearerToken;
    bool m_offlineSession = false;
};
