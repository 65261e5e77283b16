/*
 * Stores the parts of a failed call and prepares its text; the readable message is extracted from
 * the body on each request.
 */
#include "data/core/network/api_exception.h"

#include "data/core/network/api_response_message_parser.h"

ApiException::ApiException(int statusCode, QString body, std::exception_ptr cause)
    : m_statusCode(statusCode), m_body(std::move(body)), m_cause(std::move(cause))
{
    // Reads m_body because the parameter has been moved from; what() points into this string.
    m_text = QString(QStringLiteral("ApiException ") + QString::number(statusCode) + QStringLiteral(": ") + m_body)
                 .toStdString();
}

std::optional<QString> ApiException::message() const
{
    return ApiResponseMessageParser::extractMessage(m_body);
}
