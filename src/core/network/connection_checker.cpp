/*
 * Finds out whether the internet is reachable by sending HEAD requests to a list of URLs, on
 * request and, while somebody listens, repeatedly on a timer. hasInternetAccess() runs one
 * ProbeRound and passes its result to applyStatus(), which stores it and signals changes.
 * Subscriptions count the listeners: the first starts the chain of probe, wait, probe, and the
 * last ends it. m_generation goes up at both points, so a probe left from an earlier run can't
 * restart the timer. System reports feed the same status between the timed probes.
 */
#include "core/network/connection_checker.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"

#include <QCoroSignal>
#include <QNetworkInformation>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace {

// One probe: HEAD to every endpoint at once; decided by the first answer or when all gave up.
// The endpoints still running after the decision are left to finish (aborting them only makes noise);
// the round goes away once it is released and all have finished.
class ProbeRound : public QObject
{
    Q_OBJECT
public:
    // Sends the requests right away, each with its own timeout. An abort also ends in finished(),
    // so a timed-out endpoint goes through onFinished() like the others.
    ProbeRound(QNetworkAccessManager &network, const QList<QUrl> &urls, std::chrono::milliseconds timeout,
               QObject *parent)
        : QObject(parent)
    {
        for (const QUrl &url : urls) {
            QNetworkRequest request(url);
            // A redirect is an answer too; following it would only probe somebody else.
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
            QNetworkReply *reply = network.head(request);
            m_replies.append(reply);
            connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
            auto *timer = new QTimer(this);
            timer->setSingleShot(true);
            // With the reply as context, the connection goes away with it, so a late timer can't
            // touch a deleted reply.
            connect(timer, &QTimer::timeout, reply, [reply] { reply->abort(); });
            timer->start(timeout);
        }
    }

    ~ProbeRound() override { abortAll(); }

    // The prober has its answer.
    void release()
    {
        m_released = true;
        deleteWhenIdle();
    }

signals:
    void decided(bool reachable);

private:
    void onFinished(QNetworkReply *reply)
    {
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Removed before the checks below, so an empty list there means that this was the last
        // reply.
        m_replies.removeAll(QPointer<QNetworkReply>(reply));
        reply->deleteLater();
        if (!m_decided) {
            bool ok = false;
            const int code = status.toInt(&ok);
            // An HTTP status proves that a server was reached, so 404 counts as much as 200; a
            // request that got no response has no status. If one endpoint times out and the next
            // sends 404, the round decides true at the 404.
            if (status.isValid() && ok && code >= 100 && code <= 599) {
                m_decided = true;
                emit decided(true);
            } else if (m_replies.isEmpty()) {
                m_decided = true;
                emit decided(false);
            }
        }
        deleteWhenIdle();
    }

    void deleteWhenIdle()
    {
        if (m_released && m_replies.isEmpty())
            deleteLater();
    }

    void abortAll()
    {
        const QList<QPointer<QNetworkReply>> replies = std::exchange(m_replies, {});
        for (const QPointer<QNetworkReply> &reply : replies) {
            if (reply) {
                // abort() emits finished(), which would otherwise call onFinished() on a round
                // that is being destroyed.
                reply->disconnect(this);
                if (reply->isRunning())
                    reply->abort();
                reply->deleteLater();
            }
        }
    }

    QList<QPointer<QNetworkReply>> m_replies;
    bool m_decided = false;
    bool m_released = false;
};

} // namespace

// The listener moves with the pointer: the count stays the same, and the emptied source has
// nothing to give back when it is destroyed.
ConnectionChecker::Subscription::Subscription(Subscription &&other) noexcept : m_checker(other.m_checker)
{
    other.m_checker.clear();
}

ConnectionChecker::Subscription &ConnectionChecker::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Gives back the listener held so far; otherwise the count could not fall to zero again.
        cancel();
        m_checker = other.m_checker;
        other.m_checker.clear();
    }
    return *this;
}

ConnectionChecker::Subscription::~Subscription()
{
    cancel();
}

void ConnectionChecker::Subscription::cancel()
{
    if (m_checker) {
        QPointer<ConnectionChecker> checker = m_checker;
        // Cleared before the call, so a subscription gives back its listener once, however often
        // cancel() runs.
        m_checker.clear();
        checker->removeListener();
    }
}

ConnectionChecker::ConnectionChecker(QList<QUrl> probeUrls, QObject *parent)
    : ConnectionChecker(std::move(probeUrls), Options{}, parent)
{
}

ConnectionChecker::ConnectionChecker(QList<QUrl> probeUrls, Options options, QObject *parent)
    : QObject(parent), m_probeUrls(std::move(probeUrls)), m_options(options)
{
    // Single shot, because monitoringProbe() restarts it after its probe: the interval runs from
    // the end of one probe, so a slow one doesn't overlap the next timed one.
    m_intervalTimer.setSingleShot(true);
    connect(&m_intervalTimer, &QTimer::timeout, this, [this] { runMonitoringProbe(m_generation); });
    if (m_options.useSystemNetworkReports)
        connectSystemReports();
}

ConnectionChecker::~ConnectionChecker() = default;

void ConnectionChecker::connectSystemReports()
{
    // Without a backend for the operating system's reports, probing alone keeps the status.
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return;
    m_systemReportsConnected = true;
    connect(information, &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                handleSystemReport(reachability == QNetworkInformation::Reachability::Disconnected
                                       ? SystemNetworkReport::noNetwork
                                       : SystemNetworkReport::interfaces);
            });
    connect(information, &QNetworkInformation::transportMediumChanged, this,
            [this](QNetworkInformation::TransportMedium medium) {
                handleSystemReport(medium == QNetworkInformation::TransportMedium::Bluetooth
                                       ? SystemNetworkReport::bluetoothOnly
                                       : SystemNetworkReport::interfaces);
            });
}

QCoro::Task<bool> ConnectionChecker::hasInternetAccess()
{
    bool reachable = false;
    // A round without URLs would never emit decided and the wait would not end; an empty list
    // counts as unreachable.
    if (!m_probeUrls.isEmpty()) {
        try {
            QPointer<ConnectionChecker> self(this);
            auto *round = new ProbeRound(m_network, m_probeUrls, m_options.probeTimeout, this);
            QPointer<ProbeRound> guard(round);
            reachable = co_await qCoro(round, &ProbeRound::decided);
            if (guard)
                guard->release();
            // The checker can be destroyed during the wait, and then its members must not be
            // touched.
            if (!self)
                co_return reachable;
        } catch (...) {
            logFailure(lcNetwork, "A reachability probe", std::current_exception());
            reachable = false;
        }
    }
    applyStatus(reachable ? ConnectionStatus::connected : ConnectionStatus::disconnected);
    emit probeFinished(reachable);
    co_return reachable;
}

ConnectionChecker::Subscription ConnectionChecker::listen()
{
    ++m_listeners;
    if (m_listeners == 1)
        startMonitoring();
    return Subscription(this);
}

void ConnectionChecker::removeListener()
{
    if (m_listeners == 0)
        return;
    --m_listeners;
    if (m_listeners == 0)
        stopMonitoring();
}

void ConnectionChecker::startMonitoring()
{
    ++m_generation;
    m_intervalTimer.stop();
    runMonitoringProbe(m_generation);
}

void ConnectionChecker::stopMonitoring()
{
    // A probe still in flight finishes but schedules nothing.
    ++m_generation;
    m_intervalTimer.stop();
}

void ConnectionChecker::runMonitoringProbe(quint64 generation)
{
    // The task is not kept: a QCoro task starts at once and runs on without its handle.
    monitoringProbe(generation);
}

QCoro::Task<> ConnectionChecker::monitoringProbe(quint64 generation)
{
    QPointer<ConnectionChecker> self(this);
    co_await hasInternetAccess();
    // Example: listen() makes the generation 1, cancelling makes it 2 and listening again 3. If
    // the first probe returns only now, it compares 1 with 3 and leaves the timer to the newer
    // run.
    if (!self || generation != m_generation || m_listeners == 0)
        co_return;
    m_intervalTimer.start(m_options.checkInterval);
}

void ConnectionChecker::handleSystemReport(SystemNetworkReport report)
{
    if (m_listeners == 0)
        return;
    switch (report) {
    case SystemNetworkReport::noNetwork:
        applyStatus(ConnectionStatus::disconnected);
        break;
    case SystemNetworkReport::bluetoothOnly:
        break;
    case SystemNetworkReport::interfaces:
        // An interface that is up doesn't prove that the internet is reachable, so a probe
        // decides.
        reportProbe();
        break;
    }
}

QCoro::Task<> ConnectionChecker::reportProbe()
{
    co_await hasInternetAccess();
}

void ConnectionChecker::applyStatus(ConnectionStatus status)
{
    // m_lastStatus starts empty, so the first result counts as a change. Without listeners a
    // result is stored silently: if a probe found disconnected before listen(), a monitoring probe
    // with the same result emits nothing, so a new listener has to get the current status itself.
    if (m_lastStatus == status)
        return;
    m_lastStatus = status;
    if (m_listeners > 0)
        emit statusChanged(status);
}

#include "connection_checker.moc"
