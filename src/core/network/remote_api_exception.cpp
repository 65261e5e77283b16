/*
 * Builds the what() text once, at construction, since what() returns a pointer into it: status 404
 * with the message "x" gives "RemoteApiException 404: x".
 */
#include "core/network/remote_api_exception.h"

RemoteApiException::RemoteApiException(int statusCode, std::optional<QString> message)
    : m_statusCode(statusCode), m_message(std::move(message))
{
    QString text = QStringLiteral("RemoteApiException ") + QString::number(statusCode);
    if (m_message)
        text += QStringLiteral(": ") + *m_message;
    m_text = text.toStdString();
}
