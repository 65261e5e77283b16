#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <optional>
#include <utility>

// Header names and values in the order they are sent.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method; // "GET" or "POST"
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body; // none: nothing is sent
};

struct HttpResponse
{
    int statusCode = 0;
    QByteArray body;
    HttpHeaders headers;
};

// One layer of the HTTP stack. Any HTTP answer is returned whatever its status; a request that got
// no answer throws.
class HttpClient
{
public:
    virtual ~HttpClient() = default;
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    virtual void close() {}
};
