#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// A failed backend call as the client sees it: an HTTP status of 400 or more (with the raw body), or
// status 0 with the text of the underlying failure. Never leaves the remote data sources.
class ApiException : public std::exception
{
public:
    ApiException(int statusCode, QString body, std::exception_ptr cause = nullptr);

    int statusCode() const { return m_statusCode; }
    const QString &body() const { return m_body; }
    const std::exception_ptr &cause() const { return m_cause; }
    // The message extracted from the body.
    std::optional<QString> message() const;
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    int m_statusCode;
    QString m_body;
    std::exception_ptr m_cause;
    std::string m_text;
};
