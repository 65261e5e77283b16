#pragma once

#include <QByteArray>
#include <QDir>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace vds {

// A network kitchen printer: takes raw ESC/POS jobs on a TCP port and saves every ticket as a PNG.
class PrinterEmulator : public QObject {
    Q_OBJECT
public:
    PrinterEmulator(QString outputDir, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString errorString() const { return m_server.errorString(); }
    int ticketCount() const { return m_tickets; }
    int jobCount() const { return m_jobs; }
    QString outputDir() const { return m_outputDir; }

signals:
    void ticketSaved(const QString &path);
    void jobReceived(int tickets);

private:
    void onNewConnection();
    void finishJob(const QByteArray &bytes);

    QString m_outputDir;
    QTcpServer m_server;
    int m_tickets = 0;
    int m_jobs = 0;
};

}  // namespace vds
