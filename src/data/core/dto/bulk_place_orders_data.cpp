/*
 * Reads the bulk answer into one result per element, so that callers can match results to the
 * orders they sent by index. Of three elements with a null in the middle, three results come out
 * and the second is a failure with status 0.
 */
#include "data/core/dto/bulk_place_orders_data.h"

BulkPlaceOrderResultDto BulkPlaceOrderResultDto::fromJson(const Json &object)
{
    BulkPlaceOrderResultDto result;
    result.success = JsonRead::boolean(object, "success").value_or(false);
    // Integers and integer texts only: a real status is no status.
    const Json &status = JsonRead::at(object, "status");
    // 201 goes on to lenientInt(), while 201.0 parses as a float and gives 0.
    result.status = status.is_number_float() ? 0 : JsonRead::lenientInt(status);
    if (const Json &order = JsonRead::at(object, "order"); order.is_object())
        result.order = PlacedOrderDto::fromJson(order);
    result.message = JsonRead::string(object, "message");
    return result;
}

BulkPlaceOrdersData BulkPlaceOrdersData::fromJson(const Json &object)
{
    BulkPlaceOrdersData data;
    if (const Json *results = JsonRead::array(object, "results")) {
        data.results.reserve(static_cast<qsizetype>(results->size()));
        for (const Json &element : *results)
            data.results.append(element.is_object() ? BulkPlaceOrderResultDto::fromJson(element)
                                                    : BulkPlaceOrderResultDto{});
    }
    return data;
}
