/*
 * Runs the call-center endpoints and turns their answers into entities. Order calls go through
 * guardOrderCall, which hands an ApiException to throwMapped, while the settings and the incoming
 * list use the plain ApiExceptionMapper::guard, where 409 and 404 get no call-center exception.
 * For a single order requireOrder then checks the answer; placeOrder instead reads a bulk answer,
 * whose one result can carry a failure of its own.
 */
#include "data/datasources/api_call_center_remote_data_source.h"

#include "core/network/remote_api_exception.h"
#include "data/core/dto/bulk_place_orders_data.h"
#include "data/core/dto/call_center_order_dto.h"
#include "data/core/dto/call_center_realtime_settings_dto.h"
#include "data/core/network/api_exception_mapper.h"
#include "data/core/network/api_response_message_parser.h"
#include "domain/entities/call_center_exception.h"

#include <cmath>
#include <limits>

namespace {

// Awaits an order call, mapping its ApiException the call-center way.
template<typename T>
QCoro::Task<T> guardOrderCall(QCoro::Task<T> call)
{
    // The await has to happen inside the try: returning the task unawaited would let its exception
    // surface in the caller, past this handler. Exceptions other than ApiException pass through as
    // they are.
    try {
        co_return co_await std::move(call);
    } catch (const ApiException &error) {
        // This never returns, so the coroutine cannot run off its end without a value.
        ApiCallCenterRemoteDataSource::throwMapped(error);
    }
}

// An order without an id counts as no order, since later calls address it by id. Both cases throw
// with status 0 and the envelope's message.
CallCenterOrderEntity requireOrder(const BaseApiResponse<Json> &response)
{
    if (response.data) {
        CallCenterOrderEntity order = CallCenterOrderDto::toEntity(*response.data);
        if (!order.id.isEmpty())
            return order;
    }
    throw RemoteApiException(0, response.message);
}

// Reads the version leniently, because it only adds detail to a conflict that is reported anyway.
// Booleans, null, objects and arrays give no version.
std::optional<int> conflictVersion(const Json &value)
{
    if (value.is_number_integer() || value.is_number_float()) {
        // Truncated before the range check, so 7.9 becomes 7 and 2147483647.5 still fits as
        // 2147483647. A value such as 3000000000 gives no version, as casting an out-of-range
        // double to int is undefined behaviour.
        const double number = std::trunc(value.get<double>());
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return static_cast<int>(number);
        return std::nullopt;
    }
    if (value.is_string())
        return JsonRead::lenientOptionalInt(value);
    return std::nullopt;
}

} // namespace

void ApiCallCenterRemoteDataSource::throwMapped(const ApiException &error)
{
    // The message is taken from the body first, since all three outcomes below start from the same
    // error.
    const std::optional<QString> message = ApiResponseMessageParser::extractMessage(error.body());
    if (error.statusCode() == 409) {
        std::optional<QString> status;
        std::optional<int> version;
        // The optionals live outside the try, so a status read before a later step throws is kept,
        // and the conflict is reported even when the body is not JSON.
        try {
            const Json body = JsonRead::parse(error.body().toUtf8());
            if (const Json *data = JsonRead::object(body, "data"); data && data->is_object()) {
                if (JsonRead::has(*data, "status"))
                    status = JsonRead::textForm(JsonRead::at(*data, "status"));
                version = conflictVersion(JsonRead::at(*data, "version"));
            }
        } catch (const std::exception &) {
            // A body that does not decode carries no conflict data.
        }
        throw CallCenterConflictException(message, status, version);
    }
    if (error.statusCode() == 404)
        throw CallCenterNotFoundException(message);
    // Must end in a throw too, as this method is declared [[noreturn]].
    ApiExceptionMapper::mapAndThrow(error);
}

QCoro::Task<CallCenterRealtimeSettings> ApiCallCenterRemoteDataSource::getRealtimeSettings()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getRealtimeSettings());
    co_return CallCenterRealtimeSettingsDto::fromJson(response.requireData());
}

QCoro::Task<CallCenterIncomingPage> ApiCallCenterRemoteDataSource::getIncoming(QString updatedSince)
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getIncoming(std::move(updatedSince)));
    // Not const, so that the orders and the server time can be moved into the page instead of
    // copied.
    CallCenterOrdersData data = CallCenterOrdersData::fromJson(response.requireData());
    co_return CallCenterIncomingPage{std::move(data.orders), std::move(data.serverTime)};
}

QCoro::Task<CallCenterOrderEntity> ApiCallCenterRemoteDataSource::getOrder(QString id)
{
    const auto response = co_await guardOrderCall(m_api.getOrder(std::move(id)));
    co_return requireOrder(response);
}

QCoro::Task<CallCenterOrderEntity> ApiCallCenterRemoteDataSource::acceptOrder(QString id, int version)
{
    // The version goes along with the id; rejectOrder sends a reason and no version.
    const auto response = co_await guardOrderCall(m_api.acceptOrder(std::move(id), version));
    co_return requireOrder(response);
}

QCoro::Task<CallCenterOrderEntity> ApiCallCenterRemoteDataSource::rejectOrder(QString id, QString reason)
{
    const auto response = co_await guardOrderCall(m_api.rejectOrder(std::move(id), std::move(reason)));
    co_return requireOrder(response);
}

QCoro::Task<std::optional<PlacedOrderEntity>> ApiCallCenterRemoteDataSource::placeOrder(QString idempotencyKey,
                                                                                       CallCenterOrderEntity order,
                                                                                       int paymentMethodId)
{
    const auto response =
        co_await guardOrderCall(m_api.placeOrder(std::move(idempotencyKey), std::move(order), paymentMethodId));
    // Stays empty for an unsuccessful envelope even if it has data, unlike requireOrder, which
    // does not look at success.
    std::optional<BulkPlaceOrdersData> data;
    if (response.success && response.data)
        data = BulkPlaceOrdersData::fromJson(*response.data);
    if (!data || data->results.isEmpty())
        throw RemoteApiException(0, response.message);

    // Refers into data, which lives in the coroutine frame until the method ends.
    const BulkPlaceOrderResultDto &first = data->results.first();
    if (first.success) {
        if (first.order)
            co_return first.order->toEntity();
        // Success without an order is not a failure here: the caller gets an empty optional and
        // must handle it.
        co_return std::nullopt;
    }
    // The call itself succeeded, so guardOrderCall saw no error; the result's own status is mapped
    // here to the same exception types. This conflict carries only a message, without the
    // backend's status or version.
    if (first.status == 409)
        throw CallCenterConflictException(first.message);
    if (first.status == 404)
        throw CallCenterNotFoundException(first.message);
    // The envelope's message steps in only when the result has none; a message that is present but
    // empty still wins.
    throw RemoteApiException(first.status, first.message ? first.message : response.message);
}
