#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>

namespace printing_test {

// The kitchen-printer emulator as a child process, listening on free loopback ports and writing every
// ticket it decodes as a PNG into a folder of its own.
class PrinterSimProcess
{
public:
    explicit PrinterSimProcess(int printers = 1);
    ~PrinterSimProcess();
    PrinterSimProcess(const PrinterSimProcess &) = delete;
    PrinterSimProcess &operator=(const PrinterSimProcess &) = delete;

    // Empty when the emulator could not be started; the reason is in the test output.
    QList<int> ports() const { return m_ports; }
    // The tickets saved so far for the port, in arrival order.
    QStringList savedTickets(int port);
    // Waits until the port has at least `count` tickets and returns them decoded.
    QList<QImage> waitForTickets(int port, int count, std::chrono::milliseconds timeout = std::chrono::seconds(15));

private:
    void readOutput();

    QTemporaryDir m_dir;
    QProcess m_process;
    QList<int> m_ports;
    QByteArray m_pending;
    QMap<int, QStringList> m_saved;
};

} // namespace printing_test
