#include "presentation/order/printing/network_printer_connection.h"

#include <QCoroSignal>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace std::chrono_literals;

// The socket outlives the coroutine by one turn of the event loop: it may still be inside one of its
// own signals when the coroutine ends.
struct SocketCloser
{
    void operator()(QTcpSocket *socket) const
    {
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};

// Waits until `reached` holds for the socket's state; false when the deadline passes first.
QCoro::Task<bool> waitForState(QTcpSocket *socket, std::function<bool(QAbstractSocket::SocketState)> reached,
                               QDeadlineTimer deadline)
{
    while (!reached(socket->state())) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline.remainingTimeAsDuration());
        if (remaining <= 0ms)
            co_return false;
        co_await qCoro(socket, &QAbstractSocket::stateChanged, remaining);
    }
    co_return true;
}

QString milliseconds(std::chrono::milliseconds duration)
{
    return QString(QString::number(duration.count()) + u" ms");
}

} // namespace

QCoro::Task<> sendToNetworkPrinter(QString host, quint16 port, QByteArray bytes, NetworkPrinterTimeouts timeouts)
{
    std::unique_ptr<QTcpSocket, SocketCloser> socket(new QTcpSocket);
    auto failure = std::make_shared<std::optional<QString>>();
    QTcpSocket *raw = socket.get();
    QObject::connect(raw, &QAbstractSocket::errorOccurred, raw, [raw, failure](QAbstractSocket::SocketError) {
        if (!*failure)
            *failure = raw->errorString();
    });

    raw->connectToHost(host, port, QIODevice::WriteOnly);
    const bool settled = co_await waitForState(
        raw, [](QAbstractSocket::SocketState state) {
            return state == QAbstractSocket::ConnectedState || state == QAbstractSocket::UnconnectedState;
        },
        QDeadlineTimer(timeouts.connect));
    if (!settled)
        throw NetworkPrinterError(QString(u"no connection within " + milliseconds(timeouts.connect)).toStdString());
    if (raw->state() != QAbstractSocket::ConnectedState)
        throw NetworkPrinterError(failure->value_or(raw->errorString()).toStdString());

    if (raw->write(bytes) != bytes.size())
        throw NetworkPrinterError(raw->errorString().toStdString());
    // Closing waits until everything written has left, so a closed socket means a flushed job.
    raw->disconnectFromHost();
    const bool closed = co_await waitForState(
        raw, [](QAbstractSocket::SocketState state) { return state == QAbstractSocket::UnconnectedState; },
        QDeadlineTimer(timeouts.transfer));
    if (!closed)
        throw NetworkPrinterError(
            QString(u"the printer did not take the job within " + milliseconds(timeouts.transfer)).toStdString());
    if (*failure)
        throw NetworkPrinterError(failure->value().toStdString());
}
