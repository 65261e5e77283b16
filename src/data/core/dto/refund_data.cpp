/*
 * Reads what can still be refunded on an order and the answer to a recorded refund, and builds the
 * body that asks for a refund. Missing nested objects are replaced by an empty one, so the field
 * readers fall back to their defaults. Amounts stay text throughout, while quantities are numbers.
 */
#include "data/core/dto/refund_data.h"

#include "data/core/dto/order_history_data.h"
#include "domain/history/order_history_entities.h"
#include "domain/orders/place_order_request.h"

#include <cmath>
#include <cstdint>

namespace {

// Shared by the order summary and the recorded refund, so both use the same fallback; a status
// that is not text throws.
QString refundStatusOf(const Json &object)
{
    return JsonRead::string(object, "refundStatus").value_or(OrderHistoryOrderEntity::notRefunded);
}

// Hands out a reference, either to the argument or to the shared empty object. The static keeps
// the empty one alive after the return; the argument must outlive the use of the result.
const Json &objectOrEmpty(const Json &value)
{
    static const Json empty = Json::object();
    return value.is_object() ? value : empty;
}

Json quantityJson(double quantity)
{
    // Exactly representable whole numbers only; anything larger stays a real.
    constexpr double wholeLimit = 9007199254740992.0;
    // So 2.0 is written as 2 and 1.5 stays 1.5. The limit also keeps the cast within the range of
    // a 64-bit integer.
    if (std::isfinite(quantity) && std::floor(quantity) == quantity && std::fabs(quantity) <= wholeLimit)
        return Json(static_cast<std::int64_t>(quantity));
    return Json(quantity);
}

} // namespace

RefundOrderSummaryDto RefundOrderSummaryDto::fromJson(const Json &object)
{
    // Filled by position: several neighbouring fields are texts, so a changed order would compile
    // and silently swap amounts.
    return {HistoryJson::textForm(object, "id"),
            HistoryJson::textForm(object, "total"),
            refundStatusOf(object),
            HistoryJson::textForm(object, "refundedAmount"),
            HistoryJson::textForm(object, "refundableAmount"),
            JsonRead::lenientInt(object, "refundCount")};
}

RefundableItemDto RefundableItemDto::fromJson(const Json &object)
{
    RefundableItemDto dto;
    dto.orderItemId = JsonRead::lenientInt(object, "orderItemId");
    dto.productId = JsonRead::lenientOptionalInt(object, "productId");
    dto.productName = JsonRead::string(object, "productName").value_or(QString());
    dto.unitPrice = HistoryJson::textForm(object, "unitPrice");
    dto.quantity = JsonRead::lenientReal(object, "quantity");
    dto.refundedQuantity = JsonRead::lenientReal(object, "refundedQuantity");
    dto.remainingQuantity = JsonRead::lenientReal(object, "remainingQuantity");
    dto.totalAfterTax = HistoryJson::textForm(object, "totalAfterTax");
    return dto;
}

RefundableOrderData RefundableOrderData::fromJson(const Json &object)
{
    RefundableOrderData data;
    data.order = RefundOrderSummaryDto::fromJson(objectOrEmpty(JsonRead::at(object, "order")));
    data.items = HistoryJson::objects<RefundableItemDto>(object, "items", &RefundableItemDto::fromJson);
    return data;
}

RefundableOrderEntity RefundableOrderData::toEntity() const
{
    // Of the order summary only the refundable amount goes on; the items follow in the order they
    // were answered.
    RefundableOrderEntity entity{order.refundableAmount, {}};
    for (const RefundableItemDto &item : items)
        entity.items.append(item.toEntity());
    return entity;
}

RecordedRefundDto RecordedRefundDto::fromJson(const Json &object)
{
    // The refund's own number and total come from the outer object, the order's status and
    // remaining amounts from this nested one. The reference points into `object`, which outlives
    // it here.
    const Json &order = objectOrEmpty(JsonRead::at(object, "order"));
    return {JsonRead::lenientInt(object, "id"),
            HistoryJson::textForm(object, "refundNumber"),
            HistoryJson::textForm(object, "total"),
            refundStatusOf(order),
            HistoryJson::textForm(order, "refundedAmount"),
            HistoryJson::textForm(order, "refundableAmount")};
}

RecordedRefundData RecordedRefundData::fromJson(const Json &object)
{
    return {RecordedRefundDto::fromJson(objectOrEmpty(JsonRead::at(object, "refund")))};
}

Json RefundRequestJson::toJson(const QList<RefundLineInput> &lines, std::optional<int> paymentMethodId,
                               const QString &reason, const QString &idempotencyKey,
                               std::chrono::system_clock::time_point refundedAt)
{
    // An empty `lines` still gives an "items" list, with nothing in it.
    Json items = Json::array();
    for (const RefundLineInput &line : lines) {
        Json item = Json::object();
        item["invoice_item_id"] = line.invoiceItemId;
        item["quantity"] = quantityJson(line.quantity);
        item["restock"] = line.restock;
        items.push_back(std::move(item));
    }
    Json body = Json::object();
    body["items"] = std::move(items);
    if (paymentMethodId)
        body["payment_method_id"] = *paymentMethodId;
    // Uses the order formatter, so refund times and order times have the same text form.
    body["refunded_at"] = JsonRead::fromString(PlaceOrderRequest::formatPlacedAt(refundedAt));
    body["refunded_offline"] = false;
    // The trimmed text is both tested and sent: "  damaged " goes out as "damaged", and a reason
    // of blanks leaves the key out.
    const QString trimmedReason = reason.trimmed();
    if (!trimmedReason.isEmpty())
        body["reason"] = JsonRead::fromString(trimmedReason);
    body["idempotency_key"] = JsonRead::fromString(idempotencyKey);
    return body;
}
