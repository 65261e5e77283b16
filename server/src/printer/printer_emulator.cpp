/*
 * Collects the bytes of each TCP connection as one print job, decodes it when the peer disconnects
 * and writes the resulting tickets as PNG files. Both signals are emitted from finishJob,
 * ticketSaved per written file and then jobReceived for the job.
 */
#include "printer/printer_emulator.h"

#include "printer/escpos_decoder.h"

#include <QDateTime>
#include <QTcpSocket>

#include <memory>

namespace vds {

PrinterEmulator::PrinterEmulator(QString outputDir, QObject *parent) : QObject(parent), m_outputDir(std::move(outputDir))
{
    connect(&m_server, &QTcpServer::newConnection, this, &PrinterEmulator::onNewConnection);
}

bool PrinterEmulator::listen(const QHostAddress &address, quint16 port)
{
    // The directory must exist before jobs arrive, because saving an image does not create it.
    if (!QDir().mkpath(m_outputDir)) {
        return false;
    }
    return m_server.listen(address, port);
}

void PrinterEmulator::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Shared by both handlers below, so the buffer lives as long as their connections and each
        // sender's bytes stay separate.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [socket, buffer] { *buffer += socket->readAll(); });
        // A job ends when the sender closes the connection.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            finishJob(*buffer);
            socket->deleteLater();
        });
    }
}

void PrinterEmulator::finishJob(const QByteArray &bytes)
{
    // A connection that sent nothing is not counted as a job and emits no signal.
    if (bytes.isEmpty()) {
        return;
    }
    ++m_jobs;
    const EscPosDecoder::Result result = EscPosDecoder::decode(bytes);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    for (const QImage &ticket : result.tickets) {
        // Counted before saving, so a failed write still uses up its number; ticket 7 appears as
        // 00007 in the file name.
        ++m_tickets;
        const QString path = QDir(m_outputDir).filePath(
            QStringLiteral("ticket-%1-%2-%3.png").arg(port()).arg(stamp).arg(m_tickets, 5, 10, QLatin1Char('0')));
        if (ticket.save(path, "PNG")) {
            qInfo("printer %u: ticket %d saved to %s (%dx%d)", port(), m_tickets, qPrintable(path), ticket.width(),
                  ticket.height());
            emit ticketSaved(path);
        } else {
            qWarning("printer %u: could not write %s", port(), qPrintable(path));
        }
    }
    // Reports the tickets decoded, including those that could not be written, and may be 0.
    emit jobReceived(static_cast<int>(result.tickets.size()));
}

}  // namespace vds
