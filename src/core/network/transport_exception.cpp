/*
 * Sorts request and socket errors into a Kind and builds the what() text once, so the pointer it
 * returns lasts as long as the exception.
 */
#include "core/network/transport_exception.h"

namespace {

std::string transportTextOf(const QString &description)
{
    return QString(QStringLiteral("TransportException: ") + description).toStdString();
}

} // namespace

// The order of the tests matters: SslHandshakeFailedError is 6 and would also pass the test for
// codes below 100. ConnectionRefusedError (1) gives socket, ProxyConnectionRefusedError (101)
// gives transport.
TransportException::TransportException(QNetworkReply::NetworkError error, const QString &description)
    : m_kind(error == QNetworkReply::SslHandshakeFailedError ? Kind::tls
             : static_cast<int>(error) < 100                  ? Kind::socket
                                                              : Kind::transport),
      m_networkError(error),
      m_text(transportTextOf(description))
{
}

TransportException::TransportException(QAbstractSocket::SocketError error, const QString &description)
    : m_kind(error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
                     || error == QAbstractSocket::SslInvalidUserDataError
                 ? Kind::tls
                 : Kind::socket),
      m_socketError(error),
      m_text(transportTextOf(description))
{
}
