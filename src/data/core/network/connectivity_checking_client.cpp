/*
 * Asks the connectivity service before each request, then sorts a failed send into lost connection
 * or other failure.
 */
#include "data/core/network/connectivity_checking_client.h"

#include "core/network/internet_connectivity_service.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"

#include <exception>

QCoro::Task<HttpResponse> ConnectivityCheckingClient::send(HttpRequest request)
{
    const bool connected = co_await m_connectivity.hasConnection();
    if (!connected)
        throw NoInternetException();
    // Holds the failure past the catch block, so that it is classified and thrown outside the
    // handler.
    std::exception_ptr failure;
    try {
        HttpResponse response = co_await m_inner.send(std::move(request));
        co_return response;
    } catch (...) {
        failure = std::current_exception();
    }
    if (isNetworkError(failure))
        throw NoInternetException();
    // Other failures keep their own type for the callers.
    std::rethrow_exception(failure);
}
