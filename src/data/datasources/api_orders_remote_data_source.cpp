/*
 * Places orders, reads the order history and records refunds. placeLiveOrder wraps its order in a
 * list of one and goes through placeOrdersBulk, so both share the same request format and envelope
 * checks. The history and refund methods each make one guarded call, open the envelope with
 * requireData and convert its JSON to an entity.
 */
#include "data/datasources/api_orders_remote_data_source.h"

#include "core/logging/log_categories.h"
#include "core/network/remote_api_exception.h"
#include "data/core/dto/bulk_place_orders_data.h"
#include "data/core/dto/order_history_data.h"
#include "data/core/dto/refund_data.h"
#include "data/core/dto/place_order_request_json.h"
#include "data/core/network/api_exception_mapper.h"

QCoro::Task<QList<BulkPlaceOrderResult>> ApiOrdersRemoteDataSource::placeOrdersBulk(QList<KeyedPlaceOrderRequest> orders)
{
    QList<BulkPlaceOrderResult> results;
    if (orders.isEmpty())
        co_return results;

    Json elements = Json::array();
    // Each element carries its own idempotency key, so the orders of one call stay distinct to the
    // backend.
    for (const auto &[key, request] : orders)
        elements.push_back(PlaceOrderJson::toBulkJson(request, key));
    Json body = Json::object();
    body["orders"] = std::move(elements);

    const auto response = co_await ApiExceptionMapper::guard(m_api.placeOrdersBulk(std::move(body)));
    // Throws for a refused envelope as a whole; an order refused on its own does not throw here
    // and shows up as a result with success false.
    const BulkPlaceOrdersData data = BulkPlaceOrdersData::fromJson(response.requireData());
    for (const BulkPlaceOrderResultDto &dto : data.results) {
        // The results are not matched to the requests, and their number is not compared with the
        // number of orders sent. A caller that relies on either has to check, as placeLiveOrder
        // does.
        BulkPlaceOrderResult result{dto.success, dto.status, std::nullopt, dto.message};
        if (dto.order)
            result.order = dto.order->toEntity();
        results.append(std::move(result));
    }
    co_return results;
}

QCoro::Task<PlacedOrderEntity> ApiOrdersRemoteDataSource::placeLiveOrder(QString idempotencyKey, PlaceOrderRequest request)
{
    QList<KeyedPlaceOrderRequest> orders{{idempotencyKey, request}};
    // A failure of the call or the envelope leaves from here unchanged; the checks below deal only
    // with the results.
    const QList<BulkPlaceOrderResult> results = co_await placeOrdersBulk(std::move(orders));
    if (results.isEmpty())
        throw RemoteApiException(0, QStringLiteral("Order was not processed."));
    // Several results for one order cannot say which one is this order's: an answer, but no proof
    // either way (status 0).
    if (results.size() != 1) {
        // Only the count is logged, and none of the results is used, not even a successful one.
        qCWarning(lcOrders) << "Order answer held" << results.size() << "results for one order";
        throw RemoteApiException(0, QStringLiteral("Order was not processed."));
    }
    const BulkPlaceOrderResult &first = results.first();
    // Both are needed, since the caller is promised an order and success alone has none to give.
    if (first.success && first.order)
        co_return PlacedOrderEntity(*first.order);
    // Only logs. The throw below follows in this case as well, with the status the result came
    // with, so a caller can meet an exception whose status does not look like an error.
    if (first.success)
        qCWarning(lcOrders) << "Order answer says success without the order; status" << first.status;
    throw RemoteApiException(first.status, first.message);
}

QCoro::Task<OrderHistoryPageEntity> ApiOrdersRemoteDataSource::getOrderHistory(int page, std::optional<QString> search,
                                                                               std::optional<QString> refundStatus,
                                                                               std::optional<QDate> dateFrom,
                                                                               std::optional<QDate> dateTo,
                                                                               std::optional<int> paymentMethodId)
{
    OrderHistoryQuery query;
    query.page = page;
    // A missing search becomes a null QString, while the other filters stay optional and keep "not
    // set" apart from a value.
    query.search = search.value_or(QString());
    query.refundStatus = std::move(refundStatus);
    query.paymentMethodId = paymentMethodId;
    query.dateFrom = dateFrom;
    query.dateTo = dateTo;
    const auto response = co_await ApiExceptionMapper::guard(m_api.getOrderHistory(std::move(query)));
    // The envelope's meta goes into the page along with the data, and so does the requested page
    // number.
    co_return OrderHistoryData::fromJson(response.requireData()).toPage(response.meta, page);
}

QCoro::Task<RefundableOrderEntity> ApiOrdersRemoteDataSource::getRefundableItems(QString orderReference)
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getRefundableItems(std::move(orderReference)));
    co_return RefundableOrderData::fromJson(response.requireData()).toEntity();
}

QCoro::Task<RecordedRefundEntity> ApiOrdersRemoteDataSource::recordRefund(QString idempotencyKey,
                                                                          QList<RefundLineInput> lines,
                                                                          QString orderReference,
                                                                          std::optional<int> paymentMethodId,
                                                                          QString reason)
{
    // The idempotency key travels inside the body, while the order reference is passed to the call
    // separately. The time is taken anew on each call, so repeating a refund with the same key
    // sends a different time. The body is complete before the call starts, so lines and reason are
    // not needed after it.
    Json body = RefundRequestJson::toJson(lines, paymentMethodId, reason, idempotencyKey,
                                          std::chrono::system_clock::now());
    const auto response = co_await ApiExceptionMapper::guard(m_api.recordRefund(std::move(orderReference),
                                                                                std::move(body)));
    co_return RecordedRefundData::fromJson(response.requireData()).toEntity();
}
