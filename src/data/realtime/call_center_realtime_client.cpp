/*
 * Keeps one WebSocket subscription to a Pusher channel alive and passes its events to callbacks. A
 * connection moves from the open socket to the service's hello, an HTTP request that signs the
 * socket id, the subscribe message and its confirmation; events are delivered only after that. A
 * lost connection goes through dropSocket, which clears the per-connection state and then
 * schedules a reconnect or gives up, while a refused subscription leaves the socket open.
 * Callbacks are copied before they are called, because one may stop the client and thereby clear
 * them.
 */
#include "data/realtime/call_center_realtime_client.h"

#include "core/logging/log_categories.h"
#include "data/core/dto/call_center_live_event_dto.h"
#include "data/realtime/pusher_protocol.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <stdexcept>

using namespace std::chrono_literals;
using PusherProtocol::CloseAction;

namespace {

constexpr auto defaultActivityTimeout = 120s;
constexpr auto defaultPongTimeout = 30s;
constexpr auto defaultReconnectPause = 1s;
// A server that accepts TCP but never says hello, or never confirms the subscription, is treated as
// a failed attempt.
constexpr auto defaultHandshakeTimeout = 30s;
// A subscription that ends sooner than this many reconnect pauses counts as a failed attempt, so a
// service that drops every connection right away is not called again at once, forever.
constexpr int shortLivedPauses = 5;
constexpr auto authorizationTimeout = 30s;
// The authorization answer is one short JSON object.
constexpr qint64 maxAuthorizationAnswer = 64 * 1024;
// Set on a reply before it is aborted for its size, so the finished handler can tell this from
// other failures.
const char *const tooLargeProperty = "vantroTooLarge";
// Growing pauses stop at this many times the first one.
constexpr int backOffCap = 60;

// Server-given text for a log line: short and on one line.
QString printable(const QString &text)
{
    QString shown = text.left(120);
    for (QChar &c : shown) {
        if (!c.isPrint())
            c = QLatin1Char('?');
    }
    return shown;
}

// Negative durations become 0 and anything above a day becomes 86,400,000 ms, which fits the int
// that the timers take.
template<typename Duration>
int msec(Duration duration)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

} // namespace

// Holds all connection state. It is a QObject so that it can be the receiver of the signal
// connections, which releaseSocket then cuts with disconnect(this).
struct CallCenterRealtimeClient::Impl : QObject
{
    Impl(QUrl apiBase, CallCenterRealtimeTiming timingIn) : apiBaseUrl(std::move(apiBase)), timing(timingIn)
    {
        // Each timer guards a single wait and has to be started again on purpose.
        for (QTimer *timer : {&activityTimer, &pongTimer, &reconnectTimer, &handshakeTimer})
            timer->setSingleShot(true);
        QObject::connect(&activityTimer, &QTimer::timeout, this, [this] { sendPing(); });
        QObject::connect(&pongTimer, &QTimer::timeout, this, [this] {
            qCInfo(lcRealtime) << "No pong from the channel service; reconnecting";
            // 1006 is the WebSocket code for a connection that ended without a close frame; it is
            // used here for failures noticed on this side.
            dropSocket(1006);
        });
        QObject::connect(&handshakeTimer, &QTimer::timeout, this, [this] {
            qCInfo(lcRealtime) << "The channel service did not complete the handshake";
            dropSocket(1006);
        });
        QObject::connect(&reconnectTimer, &QTimer::timeout, this, [this] { openSocket(); });
    }

    // Stopping first clears the callbacks, so nothing is reported to the owner during destruction.
    ~Impl() override { stop(); }

    // Expects stop to have run before: a pending reconnect timer is not cancelled here.
    void start(RealtimeHeaders headersIn, CallCenterRealtimeCallbacks callbacksIn, CallCenterRealtimeSettings settingsIn,
               QUrl socketUrlIn, QUrl authUrlIn)
    {
        headers = PusherProtocol::authorizationHeaders(headersIn);
        callbacks = std::move(callbacksIn);
        settings = std::move(settingsIn);
        socketUrl = std::move(socketUrlIn);
        authUrl = std::move(authUrlIn);
        failures = 0;
        active = true;
        openSocket();
    }

    // Clears the callbacks before the socket is released, so ending a session on purpose reports
    // nothing, not even the loss. A second call finds nothing left to do.
    void stop()
    {
        active = false;
        callbacks = {};
        reconnectTimer.stop();
        if (socket)
            qCInfo(lcRealtime) << "Disconnecting from the channel service";
        releaseSocket();
    }

    bool isSubscribed() const { return socket && subscribed; }

private:
    // A zero or negative setting means the default, here and in the other timings.
    std::chrono::milliseconds handshakeTimeout() const
    {
        return timing.handshakeTimeout.count() > 0 ? timing.handshakeTimeout : std::chrono::milliseconds(defaultHandshakeTimeout);
    }
    std::chrono::milliseconds reconnectPause() const
    {
        return timing.reconnectBackoff.count() > 0 ? timing.reconnectBackoff : std::chrono::milliseconds(defaultReconnectPause);
    }

    void openSocket()
    {
        if (!active)
            return;
        // Keeps to one socket at a time and clears the previous connection's id and flags, which
        // the handlers below depend on.
        releaseSocket();
        auto *created = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest);
        // The handlers capture `created` and compare it with this member, so a signal from a
        // replaced socket can be recognised.
        socket = created;
        created->setMaxAllowedIncomingMessageSize(PusherProtocol::maxMessageBytes);
        created->setMaxAllowedIncomingFrameSize(PusherProtocol::maxMessageBytes);
        QObject::connect(created, &QWebSocket::textMessageReceived, this,
                         [this, created](const QString &text) { onText(created, text); });
        QObject::connect(created, &QWebSocket::disconnected, this, [this, created] { onClosed(created); });
        // A refused upgrade (an HTTP answer other than 101) leaves the TCP connection open without a
        // disconnect; until the service has said hello, any error ends the attempt.
        QObject::connect(created, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this, created](QAbstractSocket::SocketError error) {
            if (created != socket || !socketId.isEmpty())
                return;
            qCInfo(lcRealtime) << "Connecting to the channel service failed:" << error;
            dropSocket(1006);
        });
        // Started before open, so one limit covers the TCP connection, TLS, the upgrade and the
        // service's hello.
        handshakeTimer.start(msec(handshakeTimeout()));
        // Logs only host and port, with 443 or 80 filled in when the address names no port.
        qCInfo(lcRealtime).noquote() << "Connecting to the channel service at"
                                     << socketUrl.host() + QLatin1Char(':')
                                            + QString::number(socketUrl.port(socketUrl.scheme() == QLatin1String("wss") ? 443 : 80));
        created->open(socketUrl);
    }

    // Forgets the current socket without any reconnection; its late signals no longer reach us.
    void releaseSocket()
    {
        activityTimer.stop();
        pongTimer.stop();
        handshakeTimer.stop();
        if (authReply) {
            // Disconnected before the abort, because abort emits finished at once and the handler
            // would run in the middle of this release. That handler would also have deleted the
            // reply, so it is done here.
            authReply->disconnect(this);
            authReply->abort();
            authReply->deleteLater();
        }
        authReply = nullptr;
        socketId.clear();
        subscribeSent = false;
        subscribed = false;
        if (QWebSocket *old = socket) {
            // Cleared before the close, so that the handlers already see this socket as replaced.
            socket = nullptr;
            old->disconnect(this);
            QObject::connect(old, &QWebSocket::disconnected, old, &QObject::deleteLater);
            // A socket whose peer never answers the close is released all the same.
            QTimer::singleShot(5000, old, &QObject::deleteLater);
            // A socket that is not connected emits no disconnected signal, so it is not left
            // waiting for one.
            if (old->state() == QAbstractSocket::UnconnectedState)
                old->deleteLater();
            else
                old->close();
        }
    }

    void onText(QWebSocket *from, const QString &text)
    {
        if (from != socket)
            return;
        // Any message proves the connection alive.
        pongTimer.stop();
        // Before the hello the handshake timer is in charge; after it, each message restarts the
        // wait for silence.
        if (!socketId.isEmpty())
            activityTimer.start(msec(activityTimeout));

        const std::optional<PusherProtocol::Message> message = PusherProtocol::parseMessage(text);
        if (!message) {
            qCDebug(lcRealtime) << "Dropped a malformed message from the channel service";
            return;
        }
        // Connection events are matched before the channel is compared, since they belong to no
        // channel. Whatever remains must carry our channel, and a name that matches no branch is
        // ignored.
        const QString &event = message->event;
        if (event == QLatin1String("pusher:connection_established"))
            onEstablished(message->data);
        else if (event == QLatin1String("pusher:ping"))
            answerPing();
        else if (event == QLatin1String("pusher:pong"))
            return;
        else if (event == QLatin1String("pusher:error"))
            onError(message->data);
        else if (message->channel != settings.channel)
            return;
        else if (event == QLatin1String("pusher_internal:subscription_succeeded"))
            onSubscribed();
        else if (event == QLatin1String("pusher:subscription_error") && subscribeSent && !subscribed)
            failSubscription(QStringLiteral("the channel service refused the subscription"));
        else if (event == settings.event)
            onEvent(message->dataText);
    }

    void onEstablished(const Json &data)
    {
        // A repeated hello on the same connection must not start a second authorization.
        if (!socketId.isEmpty())
            return;
        const std::optional<PusherProtocol::Established> established = PusherProtocol::readEstablished(data);
        if (!established) {
            qCWarning(lcRealtime) << "The channel service sent no valid socket id";
            dropSocket(1006);
            return;
        }
        // Stopped while the HTTP request runs, which has its own timeout, and started again once
        // the subscribe message goes out.
        handshakeTimer.stop();
        socketId = established->socketId;
        // A configured value wins. Otherwise the service may shorten the wait but not lengthen it:
        // an offered 30 s is used, an offered 300 s becomes 120 s.
        if (timing.activityTimeout.count() > 0)
            activityTimeout = timing.activityTimeout;
        else
            activityTimeout = std::min<std::chrono::milliseconds>(
                defaultActivityTimeout, established->activityTimeout.value_or(defaultActivityTimeout));
        activityTimer.start(msec(activityTimeout));
        qCInfo(lcRealtime).noquote() << "Connected to the channel service, socket" << socketId;
        authorize();
    }

    // Every socket id needs its own signature, so this runs on every new connection.
    void authorize()
    {
        QNetworkRequest request(authUrl);
        for (const auto &[name, value] : std::as_const(headers))
            request.setRawHeader(name, value);
        // A redirect could carry the token somewhere else; an answer other than 200 refuses.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(msec(authorizationTimeout));
        QNetworkReply *reply = network.post(request, PusherProtocol::authorizationBody(socketId, settings.channel));
        // Marks this reply as the current one. releaseSocket clears it, so an answer meant for an
        // earlier socket id is not used.
        authReply = reply;
        // The answer is capped while it arrives, not once it has all been held in memory.
        reply->setReadBufferSize(maxAuthorizationAnswer + 1);
        QObject::connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64 total) {
            // The total is -1 while the length is unknown, so the bytes received are checked as
            // well.
            if (received > maxAuthorizationAnswer || total > maxAuthorizationAnswer) {
                qCWarning(lcRealtime) << "The authorization answer is too large; dropped";
                // Has to come before abort, which runs the finished handler at once.
                reply->setProperty(tooLargeProperty, true);
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            if (reply != authReply)
                return;
            authReply = nullptr;
            // Cut short for its size: what came is not the answer.
            if (reply->property(tooLargeProperty).toBool()) {
                failSubscription(QStringLiteral("the authorization answer is too large"));
                return;
            }
            // Without any HTTP answer the attribute is empty and reads as 0, which the message
            // below tells apart from a refusal.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const std::optional<QString> auth = PusherProtocol::authFromAnswer(status, reply->read(maxAuthorizationAnswer));
            if (!auth) {
                failSubscription(status == 0 ? QStringLiteral("the authorization request got no answer (%1)")
                                                   .arg(QString::number(static_cast<int>(reply->error())))
                                             : QStringLiteral("the authorization request answered %1").arg(status));
                return;
            }
            // Set before sending, because onSubscribed ignores a confirmation nobody asked for.
            // The socket needs no null check: releaseSocket clears authReply together with it, and
            // the handler has already checked that this reply is current.
            subscribeSent = true;
            // The confirmation must come within the handshake time too.
            handshakeTimer.start(msec(handshakeTimeout()));
            socket->sendTextMessage(PusherProtocol::subscribeMessage(settings.channel, *auth));
        });
    }

    void onSubscribed()
    {
        // Ignores a repeated confirmation, which would otherwise restart the subscription's clock
        // and report connected twice.
        if (subscribed || !subscribeSent)
            return;
        subscribed = true;
        handshakeTimer.stop();
        // dropSocket reads this clock to decide whether the subscription lasted long enough to
        // reset the pauses.
        subscribedSince.start();
        qCInfo(lcRealtime) << "Subscribed to the call-center channel";
        const auto connected = callbacks.connected;
        if (connected)
            connected();
    }

    void onError(const Json &data)
    {
        const std::optional<int> code = JsonRead::lenientOptionalInt(data, "code");
        const Json &text = JsonRead::at(data, "message");
        qCWarning(lcRealtime).noquote() << "The channel service reported an error" << (code ? *code : 0)
                                        << printable(text.is_string() ? JsonRead::textForm(text) : QString());
        // Without a code the error is about the subscription (a bad signature); with one, the close
        // that follows decides.
        if (!code && subscribeSent && !subscribed)
            failSubscription(QStringLiteral("the channel service refused the signature"));
    }

    // Reports the refusal without closing the socket or trying again; the next authorization comes
    // with the next connection. Clearing subscribeSent makes a late confirmation count for
    // nothing.
    void failSubscription(const QString &why)
    {
        subscribeSent = false;
        // Refused is an answer: the connection stays without the channel, and the controller polls.
        handshakeTimer.stop();
        qCWarning(lcRealtime).noquote() << "Call-center channel not authorized:" << why;
        const auto failed = callbacks.authorizationFailed;
        if (failed)
            failed();
    }

    void onEvent(const QString &dataText)
    {
        // The service may send events only for a confirmed subscription; earlier ones are dropped.
        if (!subscribed)
            return;
        const std::optional<CallCenterLiveEvent> event = CallCenterLiveEventDto::fromData(dataText);
        if (!event) {
            qCInfo(lcRealtime) << "Dropped a call-center event whose data cannot be read";
            return;
        }
        // The controller fetches the order by its id; an id that would change the request's path is
        // not taken (an empty one is left to the controller, which ignores it).
        if (!event->order.id.isEmpty() && !CallCenterLiveEventDto::isPathSafeId(event->order.id)) {
            qCInfo(lcRealtime) << "Dropped a call-center event whose order id cannot be used";
            return;
        }
        const auto deliver = callbacks.event;
        if (deliver)
            deliver(*event);
    }

    void answerPing()
    {
        socket->sendTextMessage(PusherProtocol::pongMessage());
        qCDebug(lcRealtime) << "Answered a ping from the channel service";
    }

    // Runs after a full silence. The activity timer is not restarted here: any message does that
    // in onText, and if none comes the pong timer drops the socket. With the defaults a dead
    // connection is noticed about 120 + 30 = 150 s after its last message.
    void sendPing()
    {
        if (!socket || socketId.isEmpty())
            return;
        socket->sendTextMessage(PusherProtocol::pingMessage());
        pongTimer.start(msec(timing.pongTimeout.count() > 0 ? timing.pongTimeout : defaultPongTimeout));
    }

    void onClosed(QWebSocket *from)
    {
        if (from != socket)
            return;
        // Read before dropSocket, which lets go of the socket.
        const int code = static_cast<int>(from->closeCode());
        // Without a close frame (a cut connection) Qt reports 1000 as well.
        qCInfo(lcRealtime).noquote() << "The connection to the channel service ended, code" << code
                                     << printable(from->closeReason());
        dropSocket(code);
    }

    // The one place a lost connection leads to: forget the socket, then reconnect at most once.
    void dropSocket(int closeCode)
    {
        // Remembered first, because releaseSocket resets the flag.
        const bool wasSubscribed = subscribed;
        releaseSocket();
        if (!active)
            return;
        // With the default pause of 1 s a subscription must last 5 s to count: one that ends after
        // 4 s makes the next pause grow, one that ends after 6 s sets the failures back to 0.
        const std::chrono::milliseconds pause = reconnectPause();
        // A subscription that lasted a while proves the service works: the pauses start over.
        const bool lasted = wasSubscribed && subscribedSince.isValid()
                            && subscribedSince.elapsed() >= (pause * shortLivedPauses).count();
        if (lasted)
            failures = 0;
        if (wasSubscribed) {
            const auto lost = callbacks.lost;
            if (lost)
                lost();
            // The callback may have stopped the client, and then no reconnect may be scheduled.
            if (!active)
                return;
        }
        CloseAction action = PusherProtocol::closeAction(closeCode);
        // Only a connection that worked for a while is renewed at once; failing attempts (and
        // subscriptions ended right away) wait longer each time.
        if (!lasted && action != CloseAction::giveUp)
            action = CloseAction::backOff;
        switch (action) {
        case CloseAction::reconnectNow:
            // Even an immediate reconnect goes through the event loop, so the old socket's signal
            // handler returns before a new socket is opened.
            reconnectTimer.start(0);
            break;
        case CloseAction::reconnectSoon:
            reconnectTimer.start(msec(pause));
            break;
        case CloseAction::backOff: {
            // The pause doubles with each failure up to the cap. From 1 s the delays are 1, 2, 4,
            // 8, 16 and 32 s, then 60 s instead of 64. Limiting the shift to 10 keeps the product
            // small before the cap is applied.
            failures = std::min(failures + 1, 16);
            const auto grown = pause * (1LL << std::min(failures - 1, 10));
            const auto delay = std::min<std::chrono::milliseconds>(grown, pause * backOffCap);
            qCInfo(lcRealtime) << "Reconnecting to the channel service in" << delay.count() << "ms";
            reconnectTimer.start(msec(delay));
            break;
        }
        case CloseAction::giveUp: {
            // Cleared before the callback, so a callback that connects again is not undone
            // afterwards.
            active = false;
            const QString reason = QStringLiteral("the channel service refused the connection (%1)").arg(closeCode);
            qCWarning(lcRealtime).noquote() << "Stopped reconnecting:" << reason;
            const auto gaveUp = callbacks.gaveUp;
            if (gaveUp)
                gaveUp(reason);
            break;
        }
        }
    }

public:
    // Public because connect checks the authorization address against it before starting.
    QUrl apiBaseUrl;
    CallCenterRealtimeTiming timing;

private:
    QNetworkAccessManager network;
    RealtimeHeaders headers;
    CallCenterRealtimeCallbacks callbacks;
    CallCenterRealtimeSettings settings;
    QUrl socketUrl;
    QUrl authUrl;
    // True from start until stop or giving up; while false, no socket is opened and no reconnect
    // is scheduled.
    bool active = false;
    // Failed attempts in a row, which set the length of the next pause; start and a lasting
    // subscription reset it.
    int failures = 0;

    // Has no parent; releaseSocket arranges its deletion.
    QPointer<QWebSocket> socket;
    QPointer<QNetworkReply> authReply;
    // Empty until the hello arrives, so it also tells whether the handshake got that far.
    QString socketId;
    // Goes true before `subscribed` does; both fall back when the socket is released.
    bool subscribeSent = false;
    bool subscribed = false;
    QElapsedTimer subscribedSince;
    std::chrono::milliseconds activityTimeout{defaultActivityTimeout};

    QTimer activityTimer;
    QTimer pongTimer;
    // The one timer releaseSocket leaves alone; stop cancels it.
    QTimer reconnectTimer;
    QTimer handshakeTimer;
};

CallCenterRealtimeClient::CallCenterRealtimeClient(QUrl apiBaseUrl, CallCenterRealtimeTiming timing)
    : m_impl(std::make_unique<Impl>(std::move(apiBaseUrl), timing))
{
}

// Defined here because destroying the unique_ptr needs the complete Impl.
CallCenterRealtimeClient::~CallCenterRealtimeClient() = default;

// Returns once the attempt has started; success is reported later through the connected callback.
// The previous session is stopped first, so incomplete settings or a refused address leave the
// client disconnected. Exceptions reach the caller when it awaits the task.
QCoro::Task<> CallCenterRealtimeClient::connect(RealtimeHeaders authHeaders, CallCenterRealtimeCallbacks callbacks,
                                                CallCenterRealtimeSettings settings)
{
    m_impl->stop();
    if (!settings.isComplete())
        co_return;

    // Strict parsing makes a malformed address invalid instead of repairing it.
    const QUrl authUrl(settings.authEndpoint, QUrl::StrictMode);
    QString why;
    // Checked before start, because the authorization request carries the caller's token headers.
    if (!PusherProtocol::mayReceiveToken(m_impl->apiBaseUrl, authUrl, &why)) {
        qCWarning(lcRealtime).noquote() << "Not connecting to the call-center channel:" << why;
        throw std::runtime_error("realtime authorization address refused: " + why.toStdString());
    }
    const QString version = QCoreApplication::applicationVersion();
    // Dereferencing the connection relies on the isComplete check above.
    const QUrl socketUrl = PusherProtocol::socketUrl(*settings.connection, QStringLiteral("vantro-desktop"),
                                                     version.isEmpty() ? QStringLiteral("1.0.0") : version);
    if (!socketUrl.isValid()) {
        qCWarning(lcRealtime) << "Not connecting to the call-center channel: the service address is not valid";
        throw std::runtime_error("realtime service address is not valid");
    }
    m_impl->start(std::move(authHeaders), std::move(callbacks), std::move(settings), socketUrl, authUrl);
    co_return;
}

// Does not wait for the service to answer the close; the old socket finishes and deletes itself on
// its own.
QCoro::Task<> CallCenterRealtimeClient::disconnect()
{
    m_impl->stop();
    co_return;
}

// True only after the subscription is confirmed, not while the socket is merely open.
bool CallCenterRealtimeClient::isConnected() const
{
    return m_impl->isSubscribed();
}
