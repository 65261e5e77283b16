#pragma once

#include "core/network/remote_api_exception.h"
#include "data/core/dto/json_readers.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

// The backend's envelope: {"success": bool, "message": text, "data": object, "meta": object}.
template<typename T>
struct BaseApiResponse
{
    bool success = false;
    std::optional<QString> message;
    std::optional<T> data;
    std::optional<Json> meta;

    // The data of a successful envelope; otherwise RemoteApiException with status 0 and the
    // envelope's message.
    T requireData() const
    {
        if (!success || !data)
            throw RemoteApiException(0, message);
        return *data;
    }

    // The same envelope with its data read by `reader` (which may throw DecodingException).
    template<typename Reader>
    auto mapData(Reader &&reader) const -> BaseApiResponse<std::invoke_result_t<Reader, const T &>>
    {
        BaseApiResponse<std::invoke_result_t<Reader, const T &>> result;
        result.success = success;
        result.message = message;
        result.meta = meta;
        if (data)
            result.data.emplace(std::forward<Reader>(reader)(*data));
        return result;
    }
};

// Reads the envelope's keys from a decoded body, keeping the data object as it is. The body must be
// an object; a "success" that is not a boolean or a "message" that is not a string throws
// DecodingException. Data and meta that are not objects read as none.
BaseApiResponse<Json> readEnvelope(Json body);
