/*
 * Tells network failures from all others by rethrowing the exception and seeing which handler
 * takes it, so derived types match too.
 */
#include "core/network/network_error_handler.h"

#include "core/network/no_internet_exception.h"
#include "core/network/transport_exception.h"

#include <ios>

bool isNetworkError(const std::exception_ptr &error)
{
    // std::rethrow_exception must not get a null pointer. Without an error the answer is false,
    // which statusFromError() turns into failure.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const NoInternetException &) {
        return true;
    } catch (const TransportException &) {
        return true;
    } catch (const std::ios_base::failure &) {
        // I/O failures of the platform (files, streams, pipes).
        return true;
    } catch (...) {
        return false;
    }
}

RequestStatus NetworkErrorHandler::statusFromError(const std::exception_ptr &error)
{
    return isNetworkError(error) ? RequestStatus::noInternet : RequestStatus::failure;
}
