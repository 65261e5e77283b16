#pragma once

#include "data/core/dto/json_readers.h"
#include "data/core/dto/placed_order_dto.h"

#include <QList>
#include <QString>

#include <optional>

// One per-order answer of the bulk endpoint.
struct BulkPlaceOrderResultDto
{
    bool success = false;                 // absent or null: false
    int status = 0;                       // lenient integer
    std::optional<PlacedOrderDto> order;  // only when an object
    std::optional<QString> message;

    // A "success" that is not a boolean or a "message" that is not text throws DecodingException.
    static BulkPlaceOrderResultDto fromJson(const Json &object);
};

// Data of POST "/orders/bulk": one result per sent order, in the order sent. Results pair with orders
// by position only, so an element that is not an object keeps its place as a failed result with
// status 0; skipping it would shift every later result onto the wrong order. A "results" value that
// is not a list throws DecodingException.
struct BulkPlaceOrdersData
{
    QList<BulkPlaceOrderResultDto> results;

    static BulkPlaceOrdersData fromJson(const Json &object);
};
