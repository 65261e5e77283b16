#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

// Bytes of the answer's body received so far, and its announced length (0 or less: unknown).
using HttpProgress = std::function<void(qint64 received, qint64 total)>;

// Header names and values in the order they are sent.
using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct HttpRequest
{
    QByteArray method; // "GET" or "POST"
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body; // none: nothing is sent
    HttpProgress onReceived{};      // called on the sending thread as the answer arrives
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
