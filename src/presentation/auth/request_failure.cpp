/*
 * Turns a stored exception into something a screen can use: failureText rethrows it to read its
 * text, and isNoInternetFailure asks the shared network error handler for its status.
 */
#include "presentation/auth/request_failure.h"

#include "core/network/network_error_handler.h"

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool isNoInternetFailure(const std::exception_ptr &failure)
{
    // NoInternetException counts as a network failure there too.
    return NetworkErrorHandler::statusFromError(failure) == RequestStatus::noInternet;
}
