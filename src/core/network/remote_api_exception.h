#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

// The backend (or the HTTP layer) refused a request. Status 0 means the envelope said no.
class RemoteApiException : public std::exception
{
public:
    RemoteApiException(int statusCode, std::optional<QString> message);

    int statusCode() const { return m_statusCode; }
    const std::optional<QString> &message() const { return m_message; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    int m_statusCode = 0;
    std::optional<QString> m_message;
    std::string m_text;
};
