#pragma once

#include "common/json.h"

#include <QString>

#include <stdexcept>

namespace vds {

// A refusal with an HTTP status and a message for the envelope.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const QString &message, Json data = nullptr, Json errors = nullptr)
        : std::runtime_error(message.toStdString()), m_status(status), m_message(message), m_data(std::move(data)),
          m_errors(std::move(errors))
    {
    }

    int status() const { return m_status; }
    const QString &message() const { return m_message; }
    const Json &data() const { return m_data; }
    const Json &errors() const { return m_errors; }

private:
    int m_status;
    QString m_message;
    Json m_data;
    Json m_errors;
};

}  // namespace vds
