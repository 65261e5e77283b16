#pragma once

#include <QCoroTask>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <optional>

enum class ConnectionStatus { connected, disconnected };

// What the operating system said about its network interfaces.
enum class SystemNetworkReport {
    noNetwork,     // no interface is up at all
    bluetoothOnly, // only a Bluetooth link: not worth a probe
    interfaces,    // Wi-Fi, mobile, Ethernet, VPN or another interface changed
};

// Answers whether the internet is reachable by probing three endpoints, and reports changes while
// somebody listens. One instance per process; probes never throw.
class ConnectionChecker : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        std::chrono::milliseconds probeTimeout{5000};
        std::chrono::milliseconds checkInterval{5000};
        // Follow the operating system's network reports when a backend for them exists.
        bool useSystemNetworkReports = true;
    };

    // Keeps the checker's status stream open while it lives; monitoring stops with the last one.
    class Subscription
    {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription();

        void cancel();
        bool isActive() const { return !m_checker.isNull(); }

    private:
        friend class ConnectionChecker;
        explicit Subscription(ConnectionChecker *checker) : m_checker(checker) {}
        QPointer<ConnectionChecker> m_checker;
    };

    explicit ConnectionChecker(QList<QUrl> probeUrls, QObject *parent = nullptr);
    ConnectionChecker(QList<QUrl> probeUrls, Options options, QObject *parent = nullptr);
    ~ConnectionChecker() override;

    // One probe: true when any endpoint answered with a status from 100 to 599.
    QCoro::Task<bool> hasInternetAccess();

    // Starts listening to statusChanged; the first listener starts monitoring.
    [[nodiscard]] Subscription listen();
    int listenerCount() const { return m_listeners; }

    // The result of the last probe or report, none before the first.
    std::optional<ConnectionStatus> lastStatus() const { return m_lastStatus; }
    bool isUsingSystemReports() const { return m_systemReportsConnected; }

    // Reaction to a report of the operating system (only while monitoring).
    void handleSystemReport(SystemNetworkReport report);

signals:
    // Emitted only on a change, and only while somebody listens.
    void statusChanged(ConnectionStatus status);
    // Every finished probe, for diagnostics and tests.
    void probeFinished(bool reachable);

private:
    void removeListener();
    void startMonitoring();
    void stopMonitoring();
    void connectSystemReports();
    void applyStatus(ConnectionStatus status);
    void runMonitoringProbe(quint64 generation);
    QCoro::Task<> monitoringProbe(quint64 generation);
    QCoro::Task<> reportProbe();

    QList<QUrl> m_probeUrls;
    Options m_options;
    QNetworkAccessManager m_network;
    QTimer m_intervalTimer;
    std::optional<ConnectionStatus> m_lastStatus;
    int m_listeners = 0;
    quint64 m_generation = 0;
    bool m_systemReportsConnected = false;
};
