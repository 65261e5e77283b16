#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <stdexcept>

// How long a network printer may take before the print counts as failed. A printer that is switched
// off or unplugged must not hold up the order screen for the minutes the operating system would wait.
struct NetworkPrinterTimeouts
{
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds transfer{15000}; // writing everything, flushing and closing
};

class NetworkPrinterError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raw TCP to a network printer: one connection per call, the whole of `bytes` written, flushed and
// the connection closed; closed as well when anything fails. Throws NetworkPrinterError.
QCoro::Task<> sendToNetworkPrinter(QString host, quint16 port, QByteArray bytes, NetworkPrinterTimeouts timeouts);
