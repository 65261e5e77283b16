#pragma once

#include "core/network/remote_api_exception.h"
#include "data/core/network/api_exception.h"

#include <QCoroTask>

#include <type_traits>

class ApiExceptionMapper
{
public:
    // NoInternetException when the cause was a network failure, else RemoteApiException.
    [[noreturn]] static void mapAndThrow(const ApiException &error);
    static RemoteApiException fromApiException(const ApiException &error);

    // Awaits a backend call, mapping its ApiException; every other failure passes unchanged.
    template<typename T>
    static QCoro::Task<T> guard(QCoro::Task<T> call)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(call);
                co_return;
            } else {
                co_return co_await std::move(call);
            }
        } catch (const ApiException &error) {
            mapAndThrow(error);
        }
    }
};
