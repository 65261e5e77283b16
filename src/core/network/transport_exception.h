#pragma once

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QString>

#include <exception>
#include <string>

// A request or connection that got no answer: refused or dropped connection, unknown host, TLS
// failure, proxy failure, a transfer that timed out or a malformed answer. Always a network failure.
class TransportException : public std::exception
{
public:
    enum class Kind { socket, tls, transport };

    // A failed HTTP request.
    TransportException(QNetworkReply::NetworkError error, const QString &description);
    // A failed plain or TLS socket (printers, realtime channel).
    TransportException(QAbstractSocket::SocketError error, const QString &description);

    Kind kind() const { return m_kind; }
    bool isTlsFailure() const { return m_kind == Kind::tls; }
    // NoError for socket failures.
    QNetworkReply::NetworkError networkError() const { return m_networkError; }
    // UnknownSocketError for request failures.
    QAbstractSocket::SocketError socketError() const { return m_socketError; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    Kind m_kind;
    QNetworkReply::NetworkError m_networkError = QNetworkReply::NoError;
    QAbstractSocket::SocketError m_socketError = QAbstractSocket::UnknownSocketError;
    std::string m_text;
};
