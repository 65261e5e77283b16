/*
 * Translates a client failure for the layers above: the cause decides whether it is a lost
 * connection, otherwise the status and the extracted message are carried over without the raw
 * body.
 */
#include "data/core/network/api_exception_mapper.h"

#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"

void ApiExceptionMapper::mapAndThrow(const ApiException &error)
{
    if (isNetworkError(error.cause()))
        throw NoInternetException();
    throw fromApiException(error);
}

RemoteApiException ApiExceptionMapper::fromApiException(const ApiException &error)
{
    return RemoteApiException(error.statusCode(), error.message());
}
