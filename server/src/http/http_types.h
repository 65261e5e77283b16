#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <map>

namespace vds {

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QString path;       // decoded path without the query
    QUrlQuery query;
    std::map<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
    QString peerAddress;

    QByteArray header(const QByteArray &lowerName) const
    {
        const auto found = headers.find(lowerName);
        return found == headers.end() ? QByteArray() : found->second;
    }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
};

// What the server does with a request: answer it (possibly later), or misbehave on purpose.
struct HttpOutcome {
    enum class Mode { answer, dropMidAnswer, neverAnswer };
    HttpResponse response;
    int delayMs = 0;
    Mode mode = Mode::answer;
};

const char *httpReasonPhrase(int status);

}  // namespace vds
