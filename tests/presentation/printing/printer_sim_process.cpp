/*
 * Starts the printer emulator, learns its ports from its log and later collects the paths of saved
 * tickets from the same log. The constructor reads lines until each printer has reported a port;
 * after that readOutput takes over the stream, and savedTickets and waitForTickets poll through
 * it.
 */
#include "printer_sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace printing_test {

PrinterSimProcess::PrinterSimProcess(int printers)
{
    QStringList arguments{QStringLiteral("--out"), m_dir.path()};
    for (int i = 0; i < printers; ++i)
        arguments << QStringLiteral("--port") << QStringLiteral("0");
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(VANTRO_PRINTER_SIM_PATH), arguments);
    if (!m_process.waitForStarted(10000)) {
        ADD_FAILURE() << "the printer emulator did not start: " << m_process.errorString().toStdString();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    static const QRegularExpression listening(QStringLiteral("listening on [0-9.]+:(\\d+)"));
    while (m_ports.size() < printers && clock.elapsed() < 10000) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(500))
            continue;
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine());
            const QRegularExpressionMatch match = listening.match(line);
            if (match.hasMatch())
                m_ports.append(match.captured(1).toInt());
        }
    }
    // All or nothing: a partial list is cleared, so a test never runs with fewer printers than it
    // asked for.
    if (m_ports.size() < printers) {
        ADD_FAILURE() << "the printer emulator did not report its ports";
        m_ports.clear();
    }
}

// The process must be gone before m_dir, declared ahead of it and so destroyed after it, removes
// the folder.
PrinterSimProcess::~PrinterSimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Keeps an unfinished last line in m_pending until its line break arrives. Tickets of every port
// are filed in one pass, so asking for one port loses none of another's.
void PrinterSimProcess::readOutput()
{
    // "printer 40123: ticket 1 saved to /tmp/.../ticket-40123-....png (632x512)", logged once the file is complete.
    static const QRegularExpression saved(QStringLiteral("printer (\\d+): ticket \\d+ saved to (.+\\.png) \\("));
    m_pending += m_process.readAll();
    qsizetype end = 0;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_pending.left(end));
        m_pending.remove(0, end + 1);
        const QRegularExpressionMatch match = saved.match(line);
        if (match.hasMatch())
            m_saved[match.captured(1).toInt()].append(match.captured(2));
    }
}

QStringList PrinterSimProcess::savedTickets(int port)
{
    QCoreApplication::processEvents();
    readOutput();
    return m_saved.value(port);
}

// On timeout this returns what has arrived without a failure, so callers must check the size; it
// can also exceed count.
QList<QImage> PrinterSimProcess::waitForTickets(int port, int count, std::chrono::milliseconds timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (savedTickets(port).size() < count && clock.elapsed() < timeout.count())
        m_process.waitForReadyRead(100);
    QList<QImage> images;
    for (const QString &path : savedTickets(port))
        images.append(QImage(path));
    return images;
}

} // namespace printing_test
