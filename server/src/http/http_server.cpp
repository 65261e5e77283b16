/*
 * Serves HTTP/1.x on the Qt event loop, one Connection record per socket. Incoming bytes reach
 * onReadyRead, which first lets tryUpgrade peek for a WebSocket request and otherwise collects
 * them for processBuffer. That cuts complete requests out of the buffer and passes each to
 * dispatch, which runs the handler and then answers, waits, drops the connection or stays silent.
 * The busy flag allows one request at a time per connection, so answers keep the order of the
 * requests. An upgrade handler has to be set before a connection's first bytes are handled, or
 * that connection stays plain HTTP.
 */
#include "http/http_server.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace vds {

const char *httpReasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

// Shared by the readyRead slot and pending timers, so it can outlive its socket. The QPointer
// becomes null when the socket is deleted, and is also cleared by hand after an upgrade or a
// closing answer; code that runs later must check it.
struct HttpServer::Connection {
    QPointer<QTcpSocket> socket;
    QByteArray buffer;
    // Set from dispatch until send; bytes arriving meanwhile only collect in buffer.
    bool busy = false;
    // True until the first head has been judged; an upgrade is considered only then.
    bool firstRequest = true;
};

HttpServer::HttpServer(Handler handler, QObject *parent) : QObject(parent), m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const QHostAddress &address, quint16 port) { return m_server.listen(address, port); }
// After listening on port 0 this gives the port the system picked.
quint16 HttpServer::port() const { return m_server.serverPort(); }
QHostAddress HttpServer::address() const { return m_server.serverAddress(); }
QString HttpServer::errorString() const { return m_server.errorString(); }
void HttpServer::setUpgradeHandler(UpgradeHandler handler) { m_upgradeHandler = std::move(handler); }
// Stops accepting new connections; those already open carry on.
void HttpServer::close() { m_server.close(); }

void HttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto connection = std::make_shared<Connection>();
        connection->socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { onReadyRead(connection); });
        // The socket is its own receiver here, so this link survives the disconnect(this) in
        // tryUpgrade and still deletes an upgraded socket when it closes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Covers bytes that arrived before readyRead was connected.
        if (socket->bytesAvailable() > 0) {
            onReadyRead(connection);
        }
    }
}

void HttpServer::onReadyRead(const std::shared_ptr<Connection> &connection)
{
    QTcpSocket *socket = connection->socket;
    if (!socket) {
        return;
    }
    if (connection->firstRequest && !m_upgradeHandler) {
        connection->firstRequest = false;
    }
    if (connection->firstRequest) {
        if (tryUpgrade(connection)) {
            return;
        }
        // tryUpgrade also returns false while waiting for more of the head; firstRequest still
        // being set tells that case from an ordinary request.
        if (!connection->socket || connection->firstRequest) {
            return;  // handed over, or the head is not complete yet
        }
    }
    connection->buffer += socket->readAll();
    processBuffer(connection);
}

// Returns true only when the socket was handed over. The head is peeked, not read, so the upgrade
// handler finds the whole handshake still in the socket.
bool HttpServer::tryUpgrade(const std::shared_ptr<Connection> &connection)
{
    QTcpSocket *socket = connection->socket;
    const QByteArray head = socket->peek(maxHeaderBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0 && head.size() < maxHeaderBytes) {
        return false;  // wait for the rest of the head; it stays unread in the socket
    }
    connection->firstRequest = false;
    // The peek limit is full without an end of head, so the bytes go to processBuffer, which
    // applies the size limit.
    if (end < 0) {
        return false;
    }
    const QByteArray lowerHead = head.left(end).toLower();
    // The leading newline ties the match to the start of a header line; the head was lowered
    // first, so "Upgrade: WebSocket" matches too.
    const bool upgrade = lowerHead.startsWith("get ") && lowerHead.contains("\nupgrade: websocket");
    if (!upgrade) {
        return false;
    }
    // Drops this server's slots before the handover; otherwise onReadyRead would compete with the
    // new owner for the bytes.
    socket->disconnect(this);
    connection->socket = nullptr;
    m_upgradeHandler(socket);
    return true;
}

// Takes as many complete requests as the buffer holds. An incomplete one stays untouched and is
// parsed again from its start when more bytes arrive. The loop ends when a request is left waiting
// for its answer or the connection is closing.
void HttpServer::processBuffer(const std::shared_ptr<Connection> &connection)
{
    while (connection->socket && !connection->busy) {
        QByteArray &buffer = connection->buffer;
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0) {
            if (buffer.size() > maxHeaderBytes) {
                sendError(connection, 431, "The request head is too large.");
            }
            return;
        }
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        // Splitting at "\n" leaves a "\r" on each line, which trimmed() removes.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) {
            sendError(connection, 400, "Malformed request line.");
            return;
        }
        HttpRequest request;
        request.method = requestLine[0].toUpper();
        request.target = requestLine[1];
        request.peerAddress = connection->socket->peerAddress().toString();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (line.isEmpty()) {
                continue;
            }
            if (colon <= 0) {
                sendError(connection, 400, "Malformed header line.");
                return;
            }
            // Names are stored in lower case, which is why the lookups below use lower-case names.
            request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
        }
        // Body length is taken from Content-Length alone, so a transfer-encoded body has no end
        // this parser could find.
        if (!request.header("transfer-encoding").isEmpty()) {
            sendError(connection, 411, "Send the body with a Content-Length.");
            return;
        }
        qsizetype length = 0;
        const QByteArray lengthText = request.header("content-length");
        if (!lengthText.isEmpty()) {
            bool ok = false;
            length = lengthText.toLongLong(&ok);
            if (!ok || length < 0) {
                sendError(connection, 400, "Malformed Content-Length.");
                return;
            }
            // Checked before waiting for the body, so an oversized one is refused on its announced
            // length.
            if (length > maxBodyBytes) {
                sendError(connection, 413, "The request body is too large.");
                return;
            }
        }
        if (buffer.size() < headEnd + 4 + length) {
            return;  // wait for the body
        }
        request.body = buffer.mid(headEnd + 4, length);
        // The 4 is the blank line "\r\n\r\n". "GET /a HTTP/1.1" with no headers or body has
        // headEnd 15, so 19 bytes go and the next request starts the buffer. This must happen
        // before dispatch, or the loop would read the same request again.
        buffer.remove(0, headEnd + 4 + length);

        const qsizetype question = request.target.indexOf('?');
        const QByteArray rawPath = question < 0 ? request.target : request.target.left(question);
        // Decoded after the split at "?", so an encoded "%3F" stays part of the path.
        request.path = QUrl::fromPercentEncoding(rawPath);
        if (question >= 0) {
            // Form encoding writes a space as "+" (a plus sign comes as "%2B"); QUrlQuery keeps "+" as it is.
            QByteArray query = request.target.mid(question + 1);
            query.replace('+', "%20");
            request.query.setQuery(QString::fromUtf8(query));
        }
        const QByteArray connectionHeader = request.header("connection").toLower();
        const bool http10 = requestLine[2] == "HTTP/1.0";
        // HTTP/1.1 keeps the connection open unless told to close; HTTP/1.0 closes unless asked to
        // keep it.
        const bool closeAfter =
            connectionHeader.contains("close") || (http10 && !connectionHeader.contains("keep-alive"));
        dispatch(connection, std::move(request), closeAfter);
    }
}

void HttpServer::dispatch(const std::shared_ptr<Connection> &connection, HttpRequest request, bool closeAfter)
{
    connection->busy = true;
    HttpOutcome outcome;
    try {
        outcome = m_handler(request);
    } catch (const std::exception &error) {
        qWarning("request handler failed: %s", error.what());
        // Starts from a fresh outcome so nothing planned earlier applies; the exception text goes
        // to the log, not to the client.
        outcome = HttpOutcome{};
        outcome.response.status = 500;
        outcome.response.body = R"({"success":false,"message":"Internal server error."})";
    }
    QTcpSocket *socket = connection->socket;
    switch (outcome.mode) {
    case HttpOutcome::Mode::neverAnswer:
        // busy stays true, so later requests on this connection are not processed either.
        return;  // the connection stays open and silent until the peer gives up
    case HttpOutcome::Mode::dropMidAnswer: {
        // Holds its own copy of the response because outcome is gone by the time a delayed drop
        // runs.
        const auto drop = [connection, response = outcome.response] {
            QTcpSocket *target = connection->socket;
            if (!target) {
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                + httpReasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType
                + "\r\nContent-Length: " + QByteArray::number(response.body.size()) + "\r\n\r\n";
            // Content-Length announces the whole body but half is written: for 100 bytes the
            // client gets 50 and sees the answer break off. flush() comes first because abort()
            // discards unsent data.
            target->write(head + response.body.left(response.body.size() / 2));
            target->flush();
            target->abort();
        };
        if (outcome.delayMs > 0) {
            QTimer::singleShot(outcome.delayMs, socket, drop);
        } else {
            drop();
        }
        return;
    }
    case HttpOutcome::Mode::answer:
        break;
    }
    if (outcome.delayMs > 0) {
        // With the socket as context, the timer's call is cancelled if the socket is deleted
        // first.
        QTimer::singleShot(outcome.delayMs, socket, [this, connection, response = outcome.response, closeAfter] {
            send(connection, response, closeAfter);
        });
    } else {
        send(connection, outcome.response, closeAfter);
    }
}

void HttpServer::send(const std::shared_ptr<Connection> &connection, const HttpResponse &response, bool closeAfter)
{
    QTcpSocket *socket = connection->socket;
    if (!socket) {
        return;
    }
    QByteArray bytes = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + httpReasonPhrase(response.status) + "\r\n";
    bytes += "Content-Type: " + response.contentType + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.extraHeaders) {
        bytes += name + ": " + value + "\r\n";
    }
    bytes += closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    bytes += response.body;
    socket->write(bytes);
    // Cleared before the buffer is looked at again, since processBuffer does nothing while it is
    // set.
    connection->busy = false;
    if (closeAfter) {
        // Lets the written bytes go out before closing, unlike abort(). Clearing the pointer then
        // makes later input ignored and ends the loop in processBuffer.
        socket->disconnectFromHost();
        connection->socket = nullptr;
        return;
    }
    if (!connection->buffer.isEmpty()) {
        // A delayed answer has no processBuffer loop around it, so requests that queued up need
        // this restart. Going through the event loop avoids nesting processBuffer inside itself;
        // if the outer loop has already emptied the buffer, the call finds nothing to do.
        QTimer::singleShot(0, this, [this, connection] { processBuffer(connection); });
    }
}

// The message goes into the JSON unescaped, so it must hold no quotes or backslashes. Callers
// return straight afterwards: the buffer is emptied and the connection closed, because after a bad
// head the start of the next request is unknown.
void HttpServer::sendError(const std::shared_ptr<Connection> &connection, int status, const QByteArray &message)
{
    HttpResponse response;
    response.status = status;
    response.body = R"({"success":false,"message":")" + message + R"("})";
    connection->buffer.clear();
    send(connection, response, true);
}

}  // namespace vds
