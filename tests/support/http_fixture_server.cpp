/*
 * Accepts loopback connections, rebuilds HTTP requests from the bytes that arrive, records them
 * and answers from the scripted routes, then the fallback, then a plain 404. It is driven by
 * signals and timers, so the event loop of its thread must run for anything to be answered. Each
 * connection has its own buffer and a busy flag: one request is answered at a time, and finishing
 * an answer restarts parsing, which keeps replies in request order.
 */
#include "support/http_fixture_server.h"

#include <QHostAddress>
#include <QTimer>

#include <stdexcept>

namespace test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Content";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Methods are upper-cased, so a route set for "get" matches a GET request; the path stays
// case-sensitive.
QByteArray routeKey(const QByteArray &method, const QByteArray &path)
{
    return method.toUpper() + ' ' + path;
}

} // namespace

// Tells a missing header from one sent with an empty value, which header() returns alike.
bool HttpFixtureServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Returns the first match when a header is repeated.
QByteArray HttpFixtureServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> HttpFixtureServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &[key, value] : headers)
        names.append(key);
    return names;
}

HttpFixtureServer::Response HttpFixtureServer::Response::json(int status, const QByteArray &body)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.emplaceBack("Content-Type", "application/json");
    return response;
}

HttpFixtureServer::Response HttpFixtureServer::Response::text(int status, const QByteArray &body)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers.emplaceBack("Content-Type", "text/plain");
    return response;
}

HttpFixtureServer::HttpFixtureServer(QObject *parent) : QObject(parent)
{
    // Port 0 lets the system choose a free port, which port() reports from here on.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("fixture server cannot listen on 127.0.0.1");
    connect(&m_server, &QTcpServer::newConnection, this, &HttpFixtureServer::onNewConnection);
}

HttpFixtureServer::~HttpFixtureServer()
{
    for (const Connection &connection : std::as_const(m_connections)) {
        if (connection.socket)
            connection.socket->abort();
    }
}

QString HttpFixtureServer::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void HttpFixtureServer::on(const QByteArray &method, const QByteArray &path, Response response)
{
    // A list of one is never used up by answerFor(), so this answer repeats.
    m_routes.insert(routeKey(method, path), {std::move(response)});
}

void HttpFixtureServer::onSequence(const QByteArray &method, const QByteArray &path, QList<Response> responses)
{
    m_routes.insert(routeKey(method, path), std::move(responses));
}

// Compares paths without their query and ignores the method: "/items?page=2" counts for "/items".
QList<HttpFixtureServer::Request> HttpFixtureServer::requestsTo(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

quint16 HttpFixtureServer::closedPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("cannot bind a port on 127.0.0.1");
    // Must be read before close(), after which serverPort() returns 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void HttpFixtureServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_connections.insert(socket, Connection{socket, {}, false});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            // The socket is still emitting this signal, so its deletion has to wait for the event
            // loop.
            socket->deleteLater();
        });
    }
}

void HttpFixtureServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->buffer.append(socket->readAll());
    processBuffer(socket);
}

// Takes at most one complete request off the buffer. An incomplete one is left untouched and
// parsed again from its start when more bytes arrive.
void HttpFixtureServer::processBuffer(QTcpSocket *socket)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end() || it->busy)
        return;
    QByteArray &buffer = it->buffer;
    if (buffer.isEmpty())
        return;
    // Not HTTP at all (a TLS hello, for instance): say so in plain HTTP and hang up.
    const char first = buffer.at(0);
    if (first < 'A' || first > 'Z') {
        buffer.clear();
        socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Unlike abort(), this lets the 400 just written go out before the socket closes.
        socket->disconnectFromHost();
        return;
    }
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    // value() yields an empty array for a missing part, so a malformed request line gives an empty
    // method or target instead of an out-of-range access.
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // With the blank line found at 80 and a Content-Length of 5, the body starts at 84 and the
    // request is complete at 89 bytes. Without that header the body counts as empty.
    const qsizetype bodyStart = headerEnd + 4;
    if (buffer.size() < bodyStart + contentLength)
        return;
    request.body = buffer.mid(bodyStart, contentLength);
    // Bytes past this request stay as the start of the next one on the same connection.
    buffer.remove(0, bodyStart + contentLength);

    m_requests.append(request);
    emit requestReceived();
    const Response response = answerFor(request);
    // The signal's receivers and the fallback run test code that may change the connections, so
    // the earlier iterator can't be relied on.
    it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (response.hang) {
        // Busy is never reset here, so later requests on this connection are buffered but neither
        // recorded nor answered. Hanging takes precedence over dropping, and both over a delay.
        it->busy = true;
        return;
    }
    if (response.dropConnection) {
        socket->abort();
        return;
    }
    it->busy = true;
    // The client may disconnect during a delay and the socket be deleted; the pointer then turns
    // null and the answer is skipped.
    QPointer<QTcpSocket> guard(socket);
    auto send = [this, guard, request, response] {
        if (!guard)
            return;
        writeResponse(guard, request, response);
        // A disconnected socket leaves the table before it is deleted, so a live pointer alone
        // doesn't prove the connection is still there.
        auto again = m_connections.find(guard.data());
        if (again != m_connections.end()) {
            again->busy = false;
            processBuffer(guard);
        }
    };
    if (response.delay.count() > 0)
        QTimer::singleShot(response.delay, this, send);
    else
        send();
}

// Uses up a sequence down to its last answer: with 503 then 200 scripted, the first request gets
// 503 and all later ones 200. A route with an empty list falls through to the fallback.
HttpFixtureServer::Response HttpFixtureServer::answerFor(const Request &request)
{
    auto it = m_routes.find(routeKey(request.method, request.path()));
    if (it != m_routes.end() && !it->isEmpty()) {
        if (it->size() > 1)
            return it->takeFirst();
        return it->first();
    }
    if (m_fallback)
        return m_fallback(request);
    Response notFound;
    notFound.status = 404;
    return notFound;
}

void HttpFixtureServer::writeResponse(QTcpSocket *socket, const Request &request, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // Computed from the body, so scripted responses need not set it. For HEAD it still gives the
    // body's size although no body follows.
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: keep-alive\r\n\r\n";
    socket->write(head);
    if (request.method != "HEAD")
        socket->write(response.body);
}

} // namespace test
