#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <functional>
#include <utility>

namespace test {

// A small HTTP/1.1 server on 127.0.0.1 (port 0) whose answers the test scripts per request:
// status, headers, body, a delay, or no answer at all. Every request is recorded.
class HttpFixtureServer : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // path with query, as sent
        Headers headers;   // in the order received
        QByteArray body;

        QByteArray path() const { return target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?')); }
        bool hasHeader(const QByteArray &name) const;
        QByteArray header(const QByteArray &name) const;
        QList<QByteArray> headerNames() const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        Headers headers;
        std::chrono::milliseconds delay{0};
        bool hang = false;           // never answer (the connection stays open)
        bool dropConnection = false; // close the connection without answering

        static Response json(int status, const QByteArray &body);
        static Response text(int status, const QByteArray &body);
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpFixtureServer(QObject *parent = nullptr);
    ~HttpFixtureServer() override;

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>"
    QString origin() const;
    QString url(const QString &path) const { return origin() + path; }

    // The answer for a method and path (query ignored); replaces an earlier one.
    void on(const QByteArray &method, const QByteArray &path, Response response);
    // Answers in turn for the same method and path; the last one repeats.
    void onSequence(const QByteArray &method, const QByteArray &path, QList<Response> responses);
    // Answer for requests no route matches (default: 404 with an empty body).
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    void clearRequests() { m_requests.clear(); }

    // A port on 127.0.0.1 where nothing listens (bound once, then released).
    static quint16 closedPort();

signals:
    void requestReceived();

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false; // an answer is pending: later requests wait
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void processBuffer(QTcpSocket *socket);
    Response answerFor(const Request &request);
    void writeResponse(QTcpSocket *socket, const Request &request, const Response &response);

    QTcpServer m_server;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QByteArray, QList<Response>> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
};

} // namespace test
