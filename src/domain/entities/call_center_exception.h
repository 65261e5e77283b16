/*
 * Exceptions for order calls that fail because the order is gone or has changed. Each keeps the
 * optional message for callers and a separate prefixed text for what(). The conflict type also
 * carries whatever status and version it was given.
 */
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>
#include <utility>

// The order is no longer at this branch.
class CallCenterNotFoundException : public std::exception
{
public:
    explicit CallCenterNotFoundException(std::optional<QString> message = std::nullopt)
        : m_message(std::move(message)),
          m_text("CallCenterNotFoundException: " + m_message.value_or(QString()).toStdString())
    {
    }

    const std::optional<QString> &message() const { return m_message; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    // Must stay declared before m_text: members initialize in declaration order, and m_text is
    // built from this one after the parameter has been moved from.
    std::optional<QString> m_message;
    std::string m_text;
};

// The order changed since the terminal last saw it; the backend's current status and version when it
// said them.
class CallCenterConflictException : public std::exception
{
public:
    explicit CallCenterConflictException(std::optional<QString> message = std::nullopt,
                                         std::optional<QString> currentStatus = std::nullopt,
                                         std::optional<int> currentVersion = std::nullopt)
        : m_message(std::move(message)),
          m_currentStatus(std::move(currentStatus)),
          m_currentVersion(currentVersion),
          m_text("CallCenterConflictException: " + m_message.value_or(QString()).toStdString())
    {
    }

    const std::optional<QString> &message() const { return m_message; }
    const std::optional<QString> &currentStatus() const { return m_currentStatus; }
    std::optional<int> currentVersion() const { return m_currentVersion; }
    const char *what() const noexcept override { return m_text.c_str(); }

private:
    std::optional<QString> m_message;
    std::optional<QString> m_currentStatus;
    std::optional<int> m_currentVersion;
    // Stored rather than built inside what(), because the returned pointer must outlive that call;
    // it stays valid as long as the exception object does.
    std::string m_text;
};
