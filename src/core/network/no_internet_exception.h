#pragma once

#include <exception>

// The terminal is offline: nothing was sent, or the connection broke while sending.
class NoInternetException : public std::exception
{
public:
    const char *what() const noexcept override { return "NoInternetException: No internet connection."; }
};
