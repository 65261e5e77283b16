#pragma once

#include "core/network/request_status.h"

#include <exception>

// Whether a failure means "no network": offline before sending, a socket, I/O or TLS failure,
// or a transport failure of the HTTP stack.
bool isNetworkError(const std::exception_ptr &error);

class NetworkErrorHandler
{
public:
    // noInternet for network failures, failure for everything else.
    static RequestStatus statusFromError(const std::exception_ptr &error);
};
