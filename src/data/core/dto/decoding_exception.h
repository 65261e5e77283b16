#pragma once

#include <QString>

#include <stdexcept>

// A JSON value of the wrong type in an answer; never mapped to a backend failure.
class DecodingException : public std::runtime_error
{
public:
    explicit DecodingException(const QString &message) : std::runtime_error(message.toStdString()) {}
};
