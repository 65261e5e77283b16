#pragma once

#include "data/core/dto/e_invoice_dto.h"
#include "data/core/dto/json_readers.h"
#include "domain/history/order_history_entities.h"

#include <QList>
#include <QString>

#include <optional>

// Readers of GET "/orders/history". Lenient throughout: numbers may come as text, amounts keep the
// text they came in, and absent values read as empty; only a "status", "refundStatus" or "itemName"
// that is not text throws DecodingException.

struct OrderHistorySummaryDto
{
    int totalOrders = 0;
    QString totalRevenue;
    QString totalRefund;
    QString netRevenue;

    static OrderHistorySummaryDto fromJson(const Json &object);
    OrderHistorySummaryEntity toEntity() const { return {totalOrders, totalRevenue, totalRefund, netRevenue}; }
};

struct OrderHistoryItemDto
{
    int itemNumber = 0; // read, not carried further
    std::optional<int> orderItemId;
    QString itemName;
    QString itemPrice;
    QString itemQuantity;
    QString itemSubtotal;

    static OrderHistoryItemDto fromJson(const Json &object);
    OrderHistoryItemEntity toEntity() const { return {orderItemId, itemName, itemPrice, itemQuantity, itemSubtotal}; }
};

struct OrderHistoryOrderDto
{
    QString orderNumber;
    QString orderId;
    std::optional<int> branchId; // read, not carried further
    QString status;
    std::optional<int> paymentMethodId;
    std::optional<QString> paymentMethod; // an empty name reads as none
    QString totalPrice;
    QString refundStatus;
    QString refundedAmount;
    QString refundableAmount; // the total price when the key is absent
    int refundCount = 0;
    bool canRefund = false; // only JSON true
    int totalItems = 0;
    QString totalQuantity;
    QList<OrderHistoryItemDto> items;
    std::optional<EInvoiceDto> eInvoice; // only when an object

    static OrderHistoryOrderDto fromJson(const Json &object);
    OrderHistoryOrderEntity toEntity() const;
};

// The envelope's data: "summary" and "orders"; non-object orders are skipped.
struct OrderHistoryData
{
    OrderHistorySummaryDto summary;
    QList<OrderHistoryOrderDto> orders;

    static OrderHistoryData fromJson(const Json &object);
    // The page with its numbers from the envelope's "meta": "currentPage" (else the requested page)
    // and "lastPage" (else 1).
    OrderHistoryPageEntity toPage(const std::optional<Json> &meta, int requestedPage) const;
};

namespace HistoryJson {
// Absent or null: "", anything else its text form (a number gives its decimal text).
QString textForm(const Json &object, const char *key);
// Each object element of the list under key, read by `read`; other elements are skipped.
template<typename T, typename Reader>
QList<T> objects(const Json &object, const char *key, Reader read)
{
    QList<T> list;
    const Json &value = JsonRead::at(object, key);
    if (!value.is_array())
        return list;
    for (const Json &element : value)
        if (element.is_object())
            list.append(read(element));
    return list;
}
} // namespace HistoryJson
