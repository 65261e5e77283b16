/*
 * Places orders, lists them, refunds them and fills in sample ones, working on the orders,
 * order_items, refunds and refund_items tables. Requests are checked field by field and refused
 * with ApiError before a transaction opens, so a refused request writes no order or refund.
 * Placing and refunding both look up an idempotency key first, and a key already stored returns
 * the earlier result instead of writing again. Refunds are kept as running sums on the order lines
 * and on the order, and the line sums decide what can still be refunded. Order and refund numbers
 * are built from row ids, so a row is inserted first and numbered inside the same transaction.
 */
#include <cstdint>
#include "orders/order_service.h"

#include "api/body_reader.h"
#include "common/money.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <map>
#include <set>
#include <variant>
#include <vector>

namespace vds {

namespace {

// Allowed gap per order line between the order total and the sum of its lines, in currency units.
// It is multiplied by the number of lines, because each line may have been rounded on its own.
// With 3 lines the limit is 0.033: a gap of 0.03 passes and 0.04 is refused.
constexpr double kTolerance = 0.011;

// Holds the item fields that are stored or summed after validation. Discount and tax feed only the
// order's own totals and have no column in the order_items insert; the other fields of an item
// survive only in request_json.
struct ItemInput {
    std::int64_t productId = 0;
    std::optional<std::int64_t> variantId;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    double discount = 0;
    double tax = 0;
    double totalAfterTax = 0;
};

// True only for an active channel of this company. An inactive, foreign or unknown id gives the
// same false, so the caller cannot tell them apart.
bool channelActive(SQLite::Database &db, int companyId, std::int64_t channelId)
{
    SQLite::Statement query(db, "SELECT 1 FROM channels WHERE company_id = ? AND id = ? AND is_active = 1");
    query.bind(1, companyId);
    query.bind(2, channelId);
    return query.executeStep();
}

// Returns nothing when the id is unknown to this company. Inactive methods are found as well,
// unlike in channelActive, because the query does not look at is_active.
std::optional<QString> paymentMethodName(SQLite::Database &db, int companyId, std::int64_t id)
{
    SQLite::Statement query(db, "SELECT name FROM payment_methods WHERE company_id = ? AND id = ?");
    query.bind(1, companyId);
    query.bind(2, id);
    if (!query.executeStep()) {
        return std::nullopt;
    }
    return QString::fromStdString(query.getColumn(0).getString());
}

bool productKnown(SQLite::Database &db, std::int64_t productId)
{
    SQLite::Statement query(db, "SELECT 1 FROM catalog_products WHERE id = ?");
    query.bind(1, productId);
    return query.executeStep();
}

// Turns a calendar day into its first microsecond in UTC, the unit placed_at is compared in;
// 1970-01-02 becomes 86400000000. Empty text means no limit and returns nothing, while any other
// text that is not a date is refused with 422.
std::optional<std::int64_t> dayStart(const QString &text, const char *name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // Two checks are needed: the pattern insists on four, two and two digits, and isValid() turns
    // down days that do not exist, such as 30 February.
    if (!pattern.match(text).hasMatch() || !date.isValid()) {
        throw ApiError(422, QStringLiteral("%1 must be a date written as YYYY-MM-DD.").arg(QLatin1String(name)));
    }
    return QDateTime(date, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch() * 1000000LL;
}

// The fallback applies only when the key is absent. A key that is present but empty or not a
// number is an error, so "page=" gives 422 rather than page 1. The fallback itself is not held to
// the range.
int queryInteger(const QUrlQuery &query, const char *name, int fallback, int minimum, int maximum)
{
    const QString key = QString::fromLatin1(name);
    if (!query.hasQueryItem(key)) {
        return fallback;
    }
    bool ok = false;
    const int value = query.queryItemValue(key, QUrl::FullyDecoded).trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        throw ApiError(422, QStringLiteral("%1 must be a whole number from %2 to %3.").arg(key).arg(minimum).arg(maximum));
    }
    return value;
}

// Builds a "contains" pattern in which the user's own wildcards count as plain characters: 50%_a
// becomes %50\%\_a%. It works only in a LIKE that names the backslash in its ESCAPE clause, as the
// search in history() does.
QString likePattern(const QString &text)
{
    QString escaped = text;
    // The backslash must be doubled first. Done last, it would also double the backslashes added
    // in front of % and _, and those two would act as wildcards again.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Json quantityJson(double value)
{
    if (std::floor(value) == value && std::fabs(value) < 1e15) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

}  // namespace

OrderService::OrderService(Database &database, ChangeClock &clock, CatalogService &catalog, CallCenterService &callCenter)
    : m_database(database), m_clock(clock), m_catalog(catalog), m_callCenter(callCenter)
{
}

// Places each order on its own and reports one result per element, in request order. An ApiError
// becomes a failed entry and the loop goes on, so some orders of a request can be stored while
// others are refused. Any other exception leaves the method; orders committed before it stay, and
// sending them again finds them by their key.
Json OrderService::placeBulk(const OrderScope &scope, const Json &orders)
{
    if (orders.empty()) {
        throw ApiError(422, QStringLiteral("The field orders must hold at least one order."));
    }
    if (orders.size() > maxOrdersPerRequest) {
        throw ApiError(422, QStringLiteral("At most %1 orders can be sent at once.").arg(maxOrdersPerRequest));
    }
    Json results = Json::array();
    int index = 0;
    for (const Json &element : orders) {
        try {
            results.push_back(placeOne(scope, element, index));
        } catch (const ApiError &error) {
            Json result = {{"success", false}, {"status", error.status()}, {"message", toStd(error.message())}};
            if (!error.errors().is_null()) {
                result["errors"] = error.errors();
            }
            if (!error.data().is_null()) {
                result["data"] = error.data();
            }
            results.push_back(result);
        }
        // Counted for refused orders too, so the index in error field names stays the position in
        // the request.
        ++index;
    }
    return Json{{"results", results}};
}

// Checks one order completely, then writes it with its lines in one transaction. The checks rely
// on body::invalid and the require functions to throw, since the code after them uses the values
// without looking again. A new order gives status 201, a repeated key 200 with the stored order.
Json OrderService::placeOne(const OrderScope &scope, const Json &element, int index)
{
    // Prefix for field names in errors: the third order of a request reports its fields under
    // orders.2.
    const QString where = QStringLiteral("orders.%1").arg(index);
    if (!element.is_object()) {
        throw ApiError(422, QStringLiteral("Each order must be a JSON object."));
    }
    SQLite::Database &db = m_database.db();
    // Trimmed before the length check and the lookup, so a key of blanks counts as empty and
    // surrounding spaces do not make a different key.
    const QString key = body::requireString(element, "idempotency_key", where).trimmed();
    if (key.isEmpty() || key.size() > 200) {
        body::invalid(body::fieldName(where, "idempotency_key"),
                      QStringLiteral("The field idempotency_key must be a text of 1 to 200 characters."));
    }
    {
        // Comes before the other fields are read: a client that resends after a lost reply gets
        // its order back even if, say, the channel has been switched off meanwhile. The rest of
        // the resent body is not compared with the stored order. Keys are unique per company here,
        // not per branch.
        SQLite::Statement existing(db, "SELECT id FROM orders WHERE company_id = ? AND idempotency_key = ?");
        existing.bind(1, scope.companyId);
        existing.bind(2, key.toStdString());
        if (existing.executeStep()) {
            return Json{{"success", true}, {"status", 200}, {"message", "This order was already placed."},
                        {"order", placedOrderJson(existing.getColumn(0).getInt64())}};
        }
    }

    const std::int64_t channelId = body::requireInteger(element, "channel_id", where);
    const double subtotal = body::requireNumber(element, "subtotal", where);
    const double total = body::requireNumber(element, "total", where);
    const auto pricingMode = body::optionalString(element, "pricing_mode", where);
    if (pricingMode && *pricingMode != QLatin1String("inclusive") && *pricingMode != QLatin1String("exclusive")) {
        body::invalid(body::fieldName(where, "pricing_mode"),
                      QStringLiteral("The field pricing_mode must be inclusive or exclusive."));
    }
    const bool placedOffline = body::optionalBool(element, "placed_offline", where).value_or(false);
    // Called only for the type check. The values have no columns in the insert below and are kept
    // just as part of request_json.
    for (const char *textKey : {"discount_note", "customer_name", "customer_phone", "notes"}) {
        body::optionalString(element, textKey, where);
    }
    // The server's time is only the default. A placed_at from the client replaces it, which lets
    // an order taken earlier keep its own time, while created_at further down is always taken from
    // the server clock.
    std::int64_t placedAt = m_clock.now();
    if (const auto placedAtText = body::optionalString(element, "placed_at", where)) {
        const auto parsed = ChangeClock::parse(*placedAtText);
        if (!parsed) {
            body::invalid(body::fieldName(where, "placed_at"),
                          QStringLiteral("The field placed_at must be an ISO-8601 date-time."));
        }
        placedAt = *parsed;
    }
    if (subtotal < 0 || total < 0) {
        body::invalid(body::fieldName(where, "total"), QStringLiteral("Order amounts cannot be negative."));
    }

    // A missing or null payment is allowed and leaves both payment columns NULL. A name without an
    // id is stored as it is, and an id must belong to a payment method of this company.
    std::optional<std::int64_t> paymentMethodId;
    QString paymentName;
    if (element.contains("payment") && !element["payment"].is_null()) {
        const Json &payment = element["payment"];
        const QString paymentWhere = body::fieldName(where, "payment");
        if (!payment.is_object()) {
            body::invalid(paymentWhere, QStringLiteral("The field %1 must be an object.").arg(paymentWhere));
        }
        paymentName = body::optionalString(payment, "method", paymentWhere).value_or(QString()).trimmed();
        paymentMethodId = body::optionalInteger(payment, "payment_method_id", paymentWhere);
        body::optionalNumber(payment, "amount", paymentWhere);
        if (paymentMethodId) {
            const auto name = paymentMethodName(db, scope.companyId, *paymentMethodId);
            if (!name) {
                body::invalid(body::fieldName(paymentWhere, "payment_method_id"),
                              QStringLiteral("Payment method %1 does not exist.").arg(*paymentMethodId));
            }
            // The name sent by the client wins; the stored name only fills the gap. The name is
            // copied into the order, so history() shows it without joining payment_methods.
            if (paymentName.isEmpty()) {
                paymentName = *name;
            }
        }
    }

    const Json &itemsJson = body::requireArray(element, "items", where);
    if (itemsJson.empty()) {
        body::invalid(body::fieldName(where, "items"), QStringLiteral("An order needs at least one item."));
    }
    // Everything below is collected in memory first. No row is inserted until the last item has
    // passed, so an error in item 5 leaves nothing of items 1 to 4 behind.
    std::vector<ItemInput> items;
    double linesTotal = 0;
    int itemIndex = 0;
    for (const Json &itemJson : itemsJson) {
        const QString itemWhere = body::fieldName(where, "items") + QStringLiteral(".%1").arg(itemIndex++);
        if (!itemJson.is_object()) {
            body::invalid(itemWhere, QStringLiteral("Each item must be a JSON object."));
        }
        ItemInput item;
        item.productId = body::requireInteger(itemJson, "product_id", itemWhere);
        item.variantId = body::optionalInteger(itemJson, "product_variant_id", itemWhere);
        item.name = body::requireString(itemJson, "product_name", itemWhere);
        item.quantity = body::requireNumber(itemJson, "quantity", itemWhere);
        item.unitPrice = body::requireNumber(itemJson, "unit_price", itemWhere);
        // The calls whose result is dropped only make sure that the field is there and is a
        // number. These amounts are not compared with each other; the only sum checked is that of
        // total_after_tax against the order total.
        body::requireNumber(itemJson, "total_before_discount", itemWhere);
        item.discount = body::requireNumber(itemJson, "discount_amount", itemWhere);
        body::requireNumber(itemJson, "total_after_discount", itemWhere);
        body::requireNumber(itemJson, "tax_percentage", itemWhere);
        item.tax = body::requireNumber(itemJson, "tax_amount", itemWhere);
        item.totalAfterTax = body::requireNumber(itemJson, "total_after_tax", itemWhere);
        for (const char *optionalKey : {"warehouse_id", "tax_class_id", "tax_rate_id"}) {
            body::optionalInteger(itemJson, optionalKey, itemWhere);
        }
        body::optionalString(itemJson, "reason", itemWhere);
        // Toppings are optional, and null counts as absent. Their shape and quantity are checked
        // here, but they get no rows of their own and remain only in request_json. Their price is
        // not added separately, so total_after_tax has to include it already.
        if (itemJson.contains("toppings") && !itemJson["toppings"].is_null()) {
            const Json &toppings = body::requireArray(itemJson, "toppings", itemWhere);
            int toppingIndex = 0;
            for (const Json &topping : toppings) {
                const QString toppingWhere =
                    body::fieldName(itemWhere, "toppings") + QStringLiteral(".%1").arg(toppingIndex++);
                if (!topping.is_object()) {
                    body::invalid(toppingWhere, QStringLiteral("Each topping must be a JSON object."));
                }
                body::requireInteger(topping, "topping_id", toppingWhere);
                if (body::requireInteger(topping, "quantity", toppingWhere) < 1) {
                    body::invalid(body::fieldName(toppingWhere, "quantity"),
                                  QStringLiteral("A topping quantity must be at least 1."));
                }
            }
        }
        // Above 0 is a rule that later code depends on: recordRefund() divides by the line's
        // quantity to work out a partial refund.
        if (item.quantity <= 0) {
            body::invalid(body::fieldName(itemWhere, "quantity"), QStringLiteral("A quantity must be above 0."));
        }
        if (item.unitPrice < 0 || item.totalAfterTax < 0) {
            body::invalid(body::fieldName(itemWhere, "unit_price"), QStringLiteral("Prices cannot be negative."));
        }
        // Only the product id is looked up in the catalog. Variant, topping, warehouse and tax ids
        // are checked for their type alone.
        if (!productKnown(db, item.productId)) {
            body::invalid(body::fieldName(itemWhere, "product_id"),
                          QStringLiteral("Product %1 is not in the catalog.").arg(item.productId));
        }
        linesTotal += item.totalAfterTax;
        items.push_back(item);
    }
    // Compares with a tolerance because both sides are doubles and lines may be rounded
    // separately. The division of work matters here: the stored total is the client's figure, and
    // this check is what ties it to the lines.
    if (std::fabs(linesTotal - total) > kTolerance * static_cast<double>(items.size())) {
        body::invalid(body::fieldName(where, "total"),
                      QStringLiteral("The order total %1 does not match its lines (%2).")
                          .arg(QString::number(total, 'f', 2), QString::number(linesTotal, 'f', 2)));
    }
    if (!channelActive(db, scope.companyId, channelId)) {
        body::invalid(body::fieldName(where, "channel_id"),
                      QStringLiteral("Sales channel %1 is not available.").arg(channelId));
    }
    // Optional link to a call-centre order. checkPlaceable returns nothing that is read here, so
    // it can refuse only by throwing, and it runs before the transaction so that a refusal leaves
    // no order row.
    const auto callCenterId = body::optionalString(element, "call_center_order_id", where);
    if (callCenterId) {
        m_callCenter.checkPlaceable(scope.companyId, scope.branchId, *callCenterId);
    }

    // Discount and tax of the order are added up from its lines, while subtotal and total are
    // taken from the request. They are rounded only when bound, after adding, so rounding does not
    // pile up line by line.
    double discountTotal = 0;
    double taxTotal = 0;
    for (const ItemInput &item : items) {
        discountTotal += item.discount;
        taxTotal += item.tax;
    }
    // From here to commit() an exception undoes everything: the transaction's destructor rolls
    // back the order, its number and its lines together.
    SQLite::Transaction transaction(db);
    const std::int64_t createdAt = m_clock.next();
    // The order number and the e-invoice fields start empty because they need the row id, which
    // exists only after this insert. The update further down fills them before the commit, so
    // other connections never see an order without its number.
    SQLite::Statement insert(db,
        "INSERT INTO orders(company_id, branch_id, order_number, idempotency_key, channel_id, payment_method_id, "
        "payment_method_name, status, subtotal, discount_amount, tax_amount, total, placed_at, created_at, "
        "placed_offline, call_center_order_id, einvoice_qr, einvoice_status, request_json) "
        "VALUES(?, ?, '', ?, ?, ?, ?, 'completed', ?, ?, ?, ?, ?, ?, ?, ?, NULL, NULL, ?)");
    insert.bind(1, scope.companyId);
    insert.bind(2, scope.branchId);
    insert.bind(3, key.toStdString());
    insert.bind(4, channelId);
    if (paymentMethodId) {
        insert.bind(5, *paymentMethodId);
    } else {
        // bind() with only a position stores NULL. The same form is used below for a missing
        // payment name and call-centre id.
        insert.bind(5);
    }
    if (paymentName.isEmpty()) {
        insert.bind(6);
    } else {
        insert.bind(6, paymentName.toStdString());
    }
    insert.bind(7, roundCents(subtotal));
    insert.bind(8, roundCents(discountTotal));
    insert.bind(9, roundCents(taxTotal));
    insert.bind(10, roundCents(total));
    insert.bind(11, static_cast<std::int64_t>(placedAt));
    insert.bind(12, static_cast<std::int64_t>(createdAt));
    insert.bind(13, placedOffline ? 1 : 0);
    if (callCenterId) {
        insert.bind(14, callCenterId->toStdString());
    } else {
        insert.bind(14);
    }
    // Keeps the whole order as received, including the fields that were checked above but have no
    // column, such as toppings, notes and customer data.
    insert.bind(15, element.dump());
    insert.exec();
    // Must be read straight after the insert, because any later insert on this connection replaces
    // the value.
    const std::int64_t orderId = db.getLastInsertRowid();
    // The row id is padded to six digits: branch 3 and id 42 give B3-000042. A longer id is not
    // cut, it only makes the number longer.
    const QString orderNumber = QStringLiteral("B%1-%2").arg(scope.branchId).arg(orderId, 6, 10, QLatin1Char('0'));
    // Five fields joined with | and encoded as Base64 of UTF-8, which keeps a company name in any
    // script intact. All five go through one arg() call on purpose: with chained calls a %1 inside
    // the company name would be taken for a placeholder.
    const QString qr = QString::fromLatin1(
        QStringLiteral("EINV1|%1|%2|%3|%4|%5")
            .arg(scope.companyName, orderNumber, ChangeClock::format(placedAt), moneyText(total), moneyText(taxTotal))
            .toUtf8()
            .toBase64());
    SQLite::Statement finish(db,
        "UPDATE orders SET order_number = ?, einvoice_qr = ?, einvoice_status = 'submitted' WHERE id = ?");
    finish.bind(1, orderNumber.toStdString());
    finish.bind(2, qr.toStdString());
    finish.bind(3, orderId);
    finish.exec();
    // One statement serves all lines, so it is prepared once and run again for each item.
    SQLite::Statement line(db,
        "INSERT INTO order_items(order_id, line_number, product_id, variant_id, product_name, quantity, unit_price, "
        "total_after_tax) VALUES(?, ?, ?, ?, ?, ?, ?, ?)");
    int lineNumber = 0;
    for (const ItemInput &item : items) {
        line.bind(1, orderId);
        // Lines are numbered from 1 in request order; history() and refundableItems() sort by this
        // number.
        line.bind(2, ++lineNumber);
        line.bind(3, item.productId);
        if (item.variantId) {
            line.bind(4, *item.variantId);
        } else {
            // The explicit NULL is needed because reset() keeps old bindings. Without it an item
            // that has no variant would inherit the variant of the item before it.
            line.bind(4);
        }
        line.bind(5, item.name.toStdString());
        line.bind(6, item.quantity);
        line.bind(7, item.unitPrice);
        line.bind(8, roundCents(item.totalAfterTax));
        line.exec();
        // A statement that has been run must be reset before new values can be bound to it.
        line.reset();
    }
    // Marked inside the transaction but announced after the commit. If the commit throws,
    // announce() is not reached, so nobody is told of an order that was rolled back.
    if (callCenterId) {
        m_callCenter.markPlaced(*callCenterId, orderId);
    }
    transaction.commit();
    if (callCenterId) {
        m_callCenter.announce(*callCenterId, "placed");
    }
    return Json{{"success", true}, {"status", 201}, {"message", "Order placed."}, {"order", placedOrderJson(orderId)}};
}

// Builds the reply from the stored row, so a new order and a repeated key give the same shape and
// the same rounded amounts. The id must exist, since the result of the step is not checked. The id
// is a number here, whereas history() sends it as text.
Json OrderService::placedOrderJson(std::int64_t orderId)
{
    SQLite::Statement query(m_database.db(),
        "SELECT id, order_number, status, subtotal, discount_amount, tax_amount, total, placed_at, placed_offline, "
        "call_center_order_id, einvoice_qr, einvoice_status FROM orders WHERE id = ?");
    query.bind(1, orderId);
    query.executeStep();
    return Json{
        {"id", query.getColumn(0).getInt64()},
        {"orderNumber", query.getColumn(1).getString()},
        {"status", query.getColumn(2).getString()},
        {"subtotal", toStd(moneyText(query.getColumn(3).getDouble()))},
        {"discountAmount", toStd(moneyText(query.getColumn(4).getDouble()))},
        {"taxAmount", toStd(moneyText(query.getColumn(5).getDouble()))},
        {"total", toStd(moneyText(query.getColumn(6).getDouble()))},
        {"placedAt", toStd(ChangeClock::format(query.getColumn(7).getInt64()))},
        {"placedOffline", query.getColumn(8).getInt() == 1},
        {"callCenterOrderId", query.getColumn(9).isNull() ? Json(nullptr) : Json(query.getColumn(9).getString())},
        {"eInvoice", {{"qrCode", query.getColumn(10).getString()},
                      {"status", query.getColumn(11).getString()},
                      {"simulated", true}}},
    };
}

// Returns one page of this branch's orders and, separately, the paging data. The filters are
// gathered once as SQL text plus a list of values and used by two queries: one for the summary
// over all matching orders, one for the page itself. Changing a filter therefore changes both
// alike.
std::pair<Json, Json> OrderService::history(const OrderScope &scope, const QUrlQuery &query)
{
    const int page = queryInteger(query, "page", 1, 1, 1000000);
    const int perPage = queryInteger(query, "per_page", 15, 1, 100);
    const QString search = query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    const QString refundStatus = query.queryItemValue(QStringLiteral("refund_status"), QUrl::FullyDecoded).trimmed();
    if (!refundStatus.isEmpty() && refundStatus != QLatin1String("not_refunded")
        && refundStatus != QLatin1String("partially_refunded") && refundStatus != QLatin1String("fully_refunded")) {
        throw ApiError(422, QStringLiteral("refund_status must be not_refunded, partially_refunded or fully_refunded."));
    }
    // Looked up only when the key is present, so the fallback 0 is never used. An id of 0 or below
    // is refused, and no filter at all is a different case from a wrong one.
    std::optional<int> paymentMethodId;
    if (query.hasQueryItem(QStringLiteral("payment_method_id"))) {
        paymentMethodId = queryInteger(query, "payment_method_id", 0, 1, 1 << 30);
    }
    const auto from = dayStart(query.queryItemValue(QStringLiteral("date_from"), QUrl::FullyDecoded).trimmed(), "date_from");
    auto to = dayStart(query.queryItemValue(QStringLiteral("date_to"), QUrl::FullyDecoded).trimmed(), "date_to");
    // Moves the limit from the start of the last day to the start of the next. For date_to
    // 1970-01-01 it becomes 86400000000, and the comparison below is a strict "less than", so an
    // order placed exactly at the next midnight stays out.
    if (to) {
        *to += 24LL * 3600 * 1000000;  // the whole last day counts
    }

    // The clauses are fixed texts; only bound values come from the request.
    std::string where = " FROM orders o WHERE o.company_id = ? AND o.branch_id = ?";
    // The order of this list must follow the order of the question marks in the text. Each block
    // below adds its clause and its values together; adding one without the other shifts every
    // later value to the wrong place.
    std::vector<std::variant<std::int64_t, std::string>> values = {static_cast<std::int64_t>(scope.companyId),
                                                                static_cast<std::int64_t>(scope.branchId)};
    if (!search.isEmpty()) {
        where += " AND (o.order_number LIKE ? ESCAPE '\\' OR CAST(o.id AS TEXT) = ? OR o.payment_method_name LIKE ? "
                 "ESCAPE '\\' OR EXISTS(SELECT 1 FROM order_items i WHERE i.order_id = o.id AND i.product_name LIKE ? "
                 "ESCAPE '\\'))";
        // Four values for the four question marks of the clause. The second is the plain text, not
        // the pattern, because the id has to match exactly: searching 42 finds the order with id
        // 42 but not id 420 through that test, though an order number containing 42 matches
        // through the first.
        const std::string like = likePattern(search).toStdString();
        values.insert(values.end(), {like, search.toStdString(), like, like});
    }
    if (!refundStatus.isEmpty()) {
        where += " AND o.refund_status = ?";
        values.emplace_back(refundStatus.toStdString());
    }
    if (paymentMethodId) {
        where += " AND o.payment_method_id = ?";
        values.emplace_back(static_cast<std::int64_t>(*paymentMethodId));
    }
    if (from) {
        where += " AND o.placed_at >= ?";
        values.emplace_back(static_cast<std::int64_t>(*from));
    }
    if (to) {
        where += " AND o.placed_at < ?";
        values.emplace_back(static_cast<std::int64_t>(*to));
    }
    // Positions in SQLite start at 1, hence the increment before binding. Numbers and texts are
    // bound by their own type, so ids are compared as integers and not as text.
    const auto bindAll = [&values](SQLite::Statement &statement) {
        int position = 0;
        for (const auto &value : values) {
            ++position;
            if (std::holds_alternative<std::int64_t>(value)) {
                statement.bind(position, std::get<std::int64_t>(value));
            } else {
                statement.bind(position, std::get<std::string>(value));
            }
        }
    };
    SQLite::Database &db = m_database.db();
    // COALESCE turns the NULL that SUM gives for no rows into 0, so an empty result shows zero
    // amounts.
    SQLite::Statement totals(db, "SELECT COUNT(*), COALESCE(SUM(o.total), 0), COALESCE(SUM(o.refunded_amount), 0)" + where);
    bindAll(totals);
    totals.executeStep();
    const std::int64_t count = totals.getColumn(0).getInt64();
    const double revenue = totals.getColumn(1).getDouble();
    const double refunded = totals.getColumn(2).getDouble();
    // Rounds up: 31 orders at 15 per page give (31 + 14) / 15 = 3 pages. With no orders the
    // division gives 0, and the lower bound makes it page 1.
    const std::int64_t lastPage = std::max<std::int64_t>(1, (count + perPage - 1) / perPage);

    // Sorting by id after placed_at gives orders with the same time a fixed order. Without it,
    // LIMIT and OFFSET could show such an order on two pages or on none.
    SQLite::Statement rows(db,
        "SELECT o.id, o.order_number, o.branch_id, o.status, o.payment_method_id, o.payment_method_name, o.total, "
        "o.refund_status, o.refunded_amount, o.refund_count, o.einvoice_qr, o.einvoice_status, o.placed_at, "
        "o.channel_id" + where + " ORDER BY o.placed_at DESC, o.id DESC LIMIT ? OFFSET ?");
    bindAll(rows);
    // The two paging values follow the filter values, however many there are. Page 3 at 15 per
    // page skips 30 rows; a page past the end gives an empty list, not an error.
    rows.bind(static_cast<int>(values.size()) + 1, perPage);
    rows.bind(static_cast<int>(values.size()) + 2, static_cast<std::int64_t>(page - 1) * perPage);
    Json orders = Json::array();
    while (rows.executeStep()) {
        const std::int64_t id = rows.getColumn(0).getInt64();
        const double orderTotal = rows.getColumn(6).getDouble();
        const double refundedAmount = rows.getColumn(8).getDouble();
        const QString status = QString::fromStdString(rows.getColumn(3).getString());
        const QString orderRefundStatus = QString::fromStdString(rows.getColumn(7).getString());
        Json items = Json::array();
        double quantity = 0;
        // Runs once per order on the page, which the per_page limit keeps to at most 100 times.
        SQLite::Statement lines(db,
            "SELECT id, line_number, product_name, unit_price, quantity, total_after_tax FROM order_items "
            "WHERE order_id = ? ORDER BY line_number");
        lines.bind(1, id);
        while (lines.executeStep()) {
            quantity += lines.getColumn(4).getDouble();
            items.push_back({{"itemNumber", lines.getColumn(1).getInt()},
                             {"orderItemId", lines.getColumn(0).getInt64()},
                             {"itemName", lines.getColumn(2).getString()},
                             {"itemPrice", toStd(moneyText(lines.getColumn(3).getDouble()))},
                             {"itemQuantity", toStd(quantityText(lines.getColumn(4).getDouble()))},
                             {"itemSubtotal", toStd(moneyText(lines.getColumn(5).getDouble()))}});
        }
        // totalItems counts lines and totalQuantity adds up their quantities, so 3 of one product
        // and 1 of another give 2 and 4. canRefund uses the same two conditions as recordRefund(),
        // and both have to change together.
        orders.push_back({
            {"orderNumber", rows.getColumn(1).getString()},
            {"orderId", toStd(QString::number(id))},
            {"branchId", rows.getColumn(2).getInt()},
            {"status", toStd(status)},
            {"paymentMethodId", rows.getColumn(4).isNull() ? Json(nullptr) : Json(rows.getColumn(4).getInt())},
            {"paymentMethod", rows.getColumn(5).isNull() ? Json(nullptr) : Json(rows.getColumn(5).getString())},
            {"channelId", rows.getColumn(13).getInt()},
            {"placedAt", toStd(ChangeClock::format(rows.getColumn(12).getInt64()))},
            {"totalPrice", toStd(moneyText(orderTotal))},
            {"refundStatus", toStd(orderRefundStatus)},
            {"refundedAmount", toStd(moneyText(refundedAmount))},
            {"refundableAmount", toStd(moneyText(std::max(0.0, orderTotal - refundedAmount)))},
            {"refundCount", rows.getColumn(9).getInt()},
            {"canRefund", status == QLatin1String("completed") && orderRefundStatus != QLatin1String("fully_refunded")},
            {"totalItems", static_cast<int>(items.size())},
            {"totalQuantity", toStd(quantityText(quantity))},
            {"items", items},
            {"eInvoice", {{"qrCode", rows.getColumn(10).getString()},
                          {"status", rows.getColumn(11).getString()},
                          {"simulated", true}}},
        });
    }
    // The summary covers all orders that match the filters, not just the page shown.
    Json data = {{"summary", {{"totalOrders", count},
                              {"totalRevenue", toStd(moneyText(revenue))},
                              {"totalRefund", toStd(moneyText(refunded))},
                              {"netRevenue", toStd(moneyText(revenue - refunded))}}},
                 {"orders", orders}};
    Json meta = {{"currentPage", page}, {"lastPage", lastPage}, {"perPage", perPage}, {"total", count}};
    return {data, meta};
}

// Turns an order reference from a request into a row id, accepting either the id or the order
// number: 42 and B3-000042 can name the same order. An order of another branch gives the same 404
// as an unknown one. The refund methods start here, which lets them read the order later by id
// alone.
std::int64_t OrderService::findOrder(const OrderScope &scope, const QString &reference)
{
    // The id is compared as text, so only its exact digits match; 042 does not find order 42.
    SQLite::Statement query(m_database.db(),
        "SELECT id FROM orders WHERE company_id = ? AND branch_id = ? AND (CAST(id AS TEXT) = ? OR order_number = ?)");
    query.bind(1, scope.companyId);
    query.bind(2, scope.branchId);
    query.bind(3, reference.toStdString());
    query.bind(4, reference.toStdString());
    if (!query.executeStep()) {
        throw ApiError(404, QStringLiteral("Order %1 was not found at this branch.").arg(reference));
    }
    return query.getColumn(0).getInt64();
}

// Lists what is left to refund on each line and on the order. It only reads; recordRefund() works
// out the limits afresh, since they may have changed by then.
Json OrderService::refundableItems(const OrderScope &scope, const QString &orderReference)
{
    const std::int64_t orderId = findOrder(scope, orderReference);
    SQLite::Database &db = m_database.db();
    SQLite::Statement order(db, "SELECT total, refund_status, refunded_amount, refund_count FROM orders WHERE id = ?");
    order.bind(1, orderId);
    order.executeStep();
    const double total = order.getColumn(0).getDouble();
    const double refunded = order.getColumn(2).getDouble();
    Json items = Json::array();
    SQLite::Statement lines(db,
        "SELECT id, product_id, product_name, unit_price, quantity, refunded_quantity, total_after_tax FROM order_items "
        "WHERE order_id = ? ORDER BY line_number");
    lines.bind(1, orderId);
    while (lines.executeStep()) {
        // What remains is derived on each call from the quantity sold and the quantity already
        // refunded. It is held at 0 or above, so a tiny negative rest from floating-point
        // subtraction is not sent out.
        const double quantity = lines.getColumn(4).getDouble();
        const double refundedQuantity = lines.getColumn(5).getDouble();
        items.push_back({{"orderItemId", lines.getColumn(0).getInt64()},
                         {"productId", lines.getColumn(1).getInt64()},
                         {"productName", lines.getColumn(2).getString()},
                         {"unitPrice", toStd(moneyText(lines.getColumn(3).getDouble()))},
                         {"quantity", quantityJson(quantity)},
                         {"refundedQuantity", quantityJson(refundedQuantity)},
                         {"remainingQuantity", quantityJson(std::max(0.0, quantity - refundedQuantity))},
                         {"totalAfterTax", toStd(moneyText(lines.getColumn(6).getDouble()))}});
    }
    return Json{{"order", {{"id", toStd(QString::number(orderId))},
                           {"total", toStd(moneyText(total))},
                           {"refundStatus", order.getColumn(1).getString()},
                           {"refundedAmount", toStd(moneyText(refunded))},
                           {"refundableAmount", toStd(moneyText(std::max(0.0, total - refunded)))},
                           {"refundCount", order.getColumn(3).getInt()}}},
                {"items", items}};
}

// Records a refund for some lines of an order. All items are checked and priced first, then one
// transaction writes the refund, its items, the sums on the lines and the state of the order. The
// bool is true for a new refund and false when the key was already stored.
std::pair<Json, bool> OrderService::recordRefund(const OrderScope &scope, const QString &orderReference, const Json &body)
{
    const std::int64_t orderId = findOrder(scope, orderReference);
    const QString key = body::requireString(body, "idempotency_key").trimmed();
    if (key.isEmpty() || key.size() > 200) {
        body::invalid(QStringLiteral("idempotency_key"),
                      QStringLiteral("The field idempotency_key must be a text of 1 to 200 characters."));
    }
    SQLite::Database &db = m_database.db();
    {
        // Must come before the check that the order can still be refunded. If a refund completes
        // the order and its reply is lost, the resend would otherwise be refused instead of
        // getting the stored refund.
        SQLite::Statement existing(db, "SELECT id, order_id FROM refunds WHERE company_id = ? AND idempotency_key = ?");
        existing.bind(1, scope.companyId);
        existing.bind(2, key.toStdString());
        if (existing.executeStep()) {
            // Keys are shared across the company, so the same key may turn up for a different
            // order. Returning that order's refund would be misleading, hence the 409.
            if (existing.getColumn(1).getInt64() != orderId) {
                throw ApiError(409, QStringLiteral("This idempotency key was already used for another order."));
            }
            return {refundJson(existing.getColumn(0).getInt64()), false};
        }
    }
    const Json &items = body::requireArray(body, "items");
    if (items.empty()) {
        body::invalid(QStringLiteral("items"), QStringLiteral("A refund needs at least one item."));
    }
    const auto paymentMethodId = body::optionalInteger(body, "payment_method_id");
    // Checked as a date-time but stored as the text the client sent, unlike placed_at of an order,
    // which is stored as a number.
    const auto refundedAt = body::optionalString(body, "refunded_at");
    if (refundedAt && !ChangeClock::parse(*refundedAt)) {
        body::invalid(QStringLiteral("refunded_at"), QStringLiteral("The field refunded_at must be an ISO-8601 date-time."));
    }
    body::optionalBool(body, "refunded_offline");
    const QString reason = body::optionalString(body, "reason").value_or(QString()).trimmed();

    SQLite::Statement order(db, "SELECT status, refund_status FROM orders WHERE id = ?");
    order.bind(1, orderId);
    order.executeStep();
    if (order.getColumn(0).getString() != "completed" || order.getColumn(1).getString() == "fully_refunded") {
        throw ApiError(422, QStringLiteral("This order cannot be refunded any more."));
    }

    // State of an order line before this refund. The limits and amounts below are worked out from
    // this copy, which does not change while the items are checked.
    struct Line {
        std::int64_t id;
        double quantity;
        double refundedQuantity;
        double totalAfterTax;
        double refundedAmount;
    };
    // Keyed by line id, so an item that belongs to another order is simply not found and can be
    // refused.
    std::map<std::int64_t, Line> lines;
    SQLite::Statement lineQuery(db,
        "SELECT id, quantity, refunded_quantity, total_after_tax, refunded_amount FROM order_items WHERE order_id = ?");
    lineQuery.bind(1, orderId);
    while (lineQuery.executeStep()) {
        const std::int64_t id = lineQuery.getColumn(0).getInt64();
        lines[id] = {id, lineQuery.getColumn(1).getDouble(), lineQuery.getColumn(2).getDouble(),
                     lineQuery.getColumn(3).getDouble(), lineQuery.getColumn(4).getDouble()};
    }
    // One checked refund item with its amount already worked out, ready to be written.
    struct Take {
        std::int64_t itemId;
        double quantity;
        double amount;
        bool restock;
    };
    std::vector<Take> takes;
    // Refuses a line listed twice. Each entry is measured against the same copy of the line, so
    // with 2 left, two entries of 2 would both pass on their own.
    std::set<std::int64_t> seen;
    int index = 0;
    for (const Json &item : items) {
        const QString where = QStringLiteral("items.%1").arg(index++);
        if (!item.is_object()) {
            body::invalid(where, QStringLiteral("Each refund item must be a JSON object."));
        }
        const std::int64_t itemId = body::requireInteger(item, "invoice_item_id", where);
        const double quantity = body::requireNumber(item, "quantity", where);
        const bool restock = body::optionalBool(item, "restock", where).value_or(false);
        const auto line = lines.find(itemId);
        if (line == lines.end()) {
            body::invalid(body::fieldName(where, "invoice_item_id"),
                          QStringLiteral("Item %1 is not part of this order.").arg(itemId));
        }
        if (!seen.insert(itemId).second) {
            body::invalid(body::fieldName(where, "invoice_item_id"),
                          QStringLiteral("Item %1 is listed twice.").arg(itemId));
        }
        const double remaining = line->second.quantity - line->second.refundedQuantity;
        if (quantity <= 0) {
            body::invalid(body::fieldName(where, "quantity"), QStringLiteral("A refund quantity must be above 0."));
        }
        // The margin absorbs floating-point noise. After 0.1 of 0.3 is refunded the rest is
        // 0.19999999999999998, and a request for 0.2 must still be accepted.
        if (quantity > remaining + 1e-9) {
            body::invalid(body::fieldName(where, "quantity"),
                          QStringLiteral("Only %1 of item %2 can still be refunded.").arg(quantityText(remaining)).arg(itemId));
        }
        // The last part of a line takes exactly what is left of it, so rounding never leaves a cent behind.
        const double amount = std::fabs(quantity - remaining) < 1e-9
            ? roundCents(line->second.totalAfterTax - line->second.refundedAmount)
            : roundCents(line->second.totalAfterTax * quantity / line->second.quantity);
        // Example for a line of 3 at 10.00 refunded one at a time: the first two refunds take 3.33
        // each, and the last takes 10.00 - 6.66 = 3.34, so the parts add up to the line.
        takes.push_back({itemId, quantity, amount, restock});
    }

    // Every check that can refuse the request is done by now. If a write below throws, the refund,
    // its items and the changed sums are all rolled back.
    SQLite::Transaction transaction(db);
    double total = 0;
    for (const Take &take : takes) {
        total += take.amount;
    }
    // The amounts are already in cents, but adding doubles can leave a tiny error, which this
    // removes before the total is stored.
    total = roundCents(total);
    SQLite::Statement insert(db,
        "INSERT INTO refunds(company_id, order_id, idempotency_key, refund_number, total, reason, payment_method_id, "
        "refunded_at, created_at) VALUES(?, ?, ?, '', ?, ?, ?, ?, ?)");
    insert.bind(1, scope.companyId);
    insert.bind(2, orderId);
    insert.bind(3, key.toStdString());
    insert.bind(4, total);
    if (reason.isEmpty()) {
        insert.bind(5);
    } else {
        insert.bind(5, reason.toStdString());
    }
    if (paymentMethodId) {
        insert.bind(6, *paymentMethodId);
    } else {
        insert.bind(6);
    }
    if (refundedAt) {
        insert.bind(7, refundedAt->toStdString());
    } else {
        insert.bind(7);
    }
    insert.bind(8, static_cast<std::int64_t>(m_clock.next()));
    insert.exec();
    const std::int64_t refundId = db.getLastInsertRowid();
    SQLite::Statement number(db, "UPDATE refunds SET refund_number = ? WHERE id = ?");
    // Same scheme as for orders: the number needs the row id, so refund 7 is inserted first and
    // then becomes RF-000007.
    number.bind(1, QStringLiteral("RF-%1").arg(refundId, 6, 10, QLatin1Char('0')).toStdString());
    number.bind(2, refundId);
    number.exec();
    SQLite::Statement refundItem(db,
        "INSERT INTO refund_items(refund_id, order_item_id, quantity, amount, restock) VALUES(?, ?, ?, ?, ?)");
    SQLite::Statement lineUpdate(db,
        "UPDATE order_items SET refunded_quantity = refunded_quantity + ?, refunded_amount = refunded_amount + ? "
        "WHERE id = ?");
    // Writes each item and adds it to the running sums of its line. These sums are what the next
    // refund is measured against, so both writes must succeed or fail together. The restock flag
    // is only recorded; this method changes no stock.
    for (const Take &take : takes) {
        refundItem.bind(1, refundId);
        refundItem.bind(2, take.itemId);
        refundItem.bind(3, take.quantity);
        refundItem.bind(4, take.amount);
        refundItem.bind(5, take.restock ? 1 : 0);
        refundItem.exec();
        refundItem.reset();
        lineUpdate.bind(1, take.quantity);
        lineUpdate.bind(2, take.amount);
        lineUpdate.bind(3, take.itemId);
        lineUpdate.exec();
        lineUpdate.reset();
    }
    // Read after the line updates and on the same connection, so it includes this refund. The
    // comparison yields 1 or 0 per line, and the sum is the number of lines that still have
    // something left; the margin matches the one used for the items above.
    SQLite::Statement left(db,
        "SELECT COALESCE(SUM(quantity - refunded_quantity > 1e-9), 0), COALESCE(SUM(refunded_amount), 0) "
        "FROM order_items WHERE order_id = ?");
    left.bind(1, orderId);
    left.executeStep();
    // Decided by quantities and not by money, so an order whose lines cost nothing can still be
    // partly refunded.
    const bool fully = left.getColumn(0).getInt() == 0;
    SQLite::Statement orderUpdate(db,
        "UPDATE orders SET refund_status = ?, refunded_amount = ?, refund_count = refund_count + 1 WHERE id = ?");
    // The refunded amount is set from the sum of the lines rather than increased, so the order
    // cannot drift away from them.
    orderUpdate.bind(1, fully ? "fully_refunded" : "partially_refunded");
    orderUpdate.bind(2, roundCents(left.getColumn(1).getDouble()));
    orderUpdate.bind(3, orderId);
    orderUpdate.exec();
    transaction.commit();
    return {refundJson(refundId), true};
}

// Used for new and repeated refunds alike. The refund's own figures are as stored, but the order
// part is read at the time of the call: a repeated key can show a higher refunded amount and count
// if other refunds followed. The id must exist, as the step is not checked.
Json OrderService::refundJson(std::int64_t refundId)
{
    SQLite::Database &db = m_database.db();
    SQLite::Statement refund(db,
        "SELECT r.id, r.refund_number, r.total, r.reason, r.refunded_at, o.id, o.total, o.refund_status, "
        "o.refunded_amount, o.refund_count FROM refunds r JOIN orders o ON o.id = r.order_id WHERE r.id = ?");
    refund.bind(1, refundId);
    refund.executeStep();
    Json items = Json::array();
    SQLite::Statement lines(db, "SELECT order_item_id, quantity, amount, restock FROM refund_items WHERE refund_id = ?");
    lines.bind(1, refundId);
    while (lines.executeStep()) {
        items.push_back({{"orderItemId", lines.getColumn(0).getInt64()},
                         {"quantity", quantityJson(lines.getColumn(1).getDouble())},
                         {"amount", toStd(moneyText(lines.getColumn(2).getDouble()))},
                         {"restock", lines.getColumn(3).getInt() == 1}});
    }
    const double orderTotal = refund.getColumn(6).getDouble();
    const double refunded = refund.getColumn(8).getDouble();
    return Json{{"refund", {{"id", refund.getColumn(0).getInt64()},
                            {"refundNumber", refund.getColumn(1).getString()},
                            {"total", toStd(moneyText(refund.getColumn(2).getDouble()))},
                            {"reason", refund.getColumn(3).isNull() ? Json(nullptr) : Json(refund.getColumn(3).getString())},
                            {"refundedAt", refund.getColumn(4).isNull() ? Json(nullptr) : Json(refund.getColumn(4).getString())},
                            {"items", items},
                            {"order", {{"id", toStd(QString::number(refund.getColumn(5).getInt64()))},
                                       {"refundStatus", refund.getColumn(7).getString()},
                                       {"refundedAmount", toStd(moneyText(refunded))},
                                       {"refundableAmount", toStd(moneyText(std::max(0.0, orderTotal - refunded)))},
                                       {"refundCount", refund.getColumn(9).getInt()}}}}}};
}

// Adds sample orders to a branch, spread over the given number of days, and returns how many were
// added. Everything follows from the loop index, so the same count gives the same mix of products
// and quantities. days must be at least 1 when count is above 0, because the index is divided by
// it.
int OrderService::seed(const OrderScope &scope, int count, int days, std::optional<int> paymentMethodId)
{
    SQLite::Database &db = m_database.db();
    std::vector<std::pair<int, std::string>> methods;
    // Two cases in one query. With a given id the third value is 1, which switches off the second
    // condition, and only that method is found, even an inactive one. Without an id the value is 0
    // and all active methods are used.
    SQLite::Statement methodQuery(db,
        "SELECT id, name FROM payment_methods WHERE company_id = ? AND (id = ? OR (? = 0 AND is_active = 1)) "
        "ORDER BY sort_order, id");
    methodQuery.bind(1, scope.companyId);
    methodQuery.bind(2, paymentMethodId.value_or(0));
    methodQuery.bind(3, paymentMethodId ? 1 : 0);
    while (methodQuery.executeStep()) {
        methods.emplace_back(methodQuery.getColumn(0).getInt(), methodQuery.getColumn(1).getString());
    }
    // Also protects the loop below, which takes the index modulo the number of methods.
    if (methods.empty()) {
        throw ApiError(422, QStringLiteral("No such payment method."));
    }
    // Names in both scripts, so exports and screens see Arabic text too.
    const struct {
        const char *name;
        double price;
    } products[] = {{"Chicken Shawarma", 3.5}, {"\u0641\u0644\u0627\u0641\u0644", 1.25}, {"Latte", 2.9},
                    {"\u0643\u0646\u0627\u0641\u0629", 2.75}};
    constexpr std::int64_t dayMicros = 24LL * 3600 * 1000000;
    // One transaction for the whole batch: either all orders appear or none, and SQLite does not
    // have to commit each insert separately.
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
        "INSERT INTO orders(company_id, branch_id, order_number, idempotency_key, channel_id, payment_method_id, "
        "payment_method_name, status, subtotal, discount_amount, tax_amount, total, placed_at, created_at, "
        "placed_offline, call_center_order_id, einvoice_qr, einvoice_status, request_json) "
        "VALUES(?, ?, '', ?, 1, ?, ?, 'completed', ?, 0, 0, ?, ?, ?, 0, NULL, NULL, NULL, '{}')");
    SQLite::Statement number(db, "UPDATE orders SET order_number = ? WHERE id = ?");
    SQLite::Statement line(db,
        "INSERT INTO order_items(order_id, line_number, product_id, variant_id, product_name, quantity, unit_price, "
        "total_after_tax) VALUES(?, ?, 0, NULL, ?, ?, ?, ?)");
    // Taken once before the loop, so all placement times count back from the same moment.
    const std::int64_t newest = m_clock.next();
    for (int i = 0; i < count; ++i) {
        const auto &method = methods[static_cast<std::size_t>(i) % methods.size()];
        const auto &first = products[i % 4];
        const auto &second = products[(i + 1) % 4];
        // Quantities run 1, 2, 3 and repeat, and every even index gets one piece of the next
        // product as a second line. Index 0 gives 1 x 3.50 + 1 x 1.25 = 4.75, index 1 gives 2 x
        // 1.25 = 2.50.
        const int quantity = 1 + i % 3;
        const bool twoLines = i % 2 == 0;
        const double total = roundCents(first.price * quantity + (twoLines ? second.price : 0.0));
        const std::int64_t createdAt = m_clock.next();
        insert.bind(1, scope.companyId);
        insert.bind(2, scope.branchId);
        // The key is unique as long as the clock's next() does not repeat a value, which is why it
        // is called for each order.
        insert.bind(3, "seed-" + std::to_string(createdAt));
        insert.bind(4, method.first);
        insert.bind(5, method.second);
        insert.bind(6, total);
        insert.bind(7, total);
        // Goes back by whole days and then by the index in microseconds, which keeps orders of the
        // same day at different times. With 3 days, index 4 lies one day and 4 microseconds before
        // the newest.
        insert.bind(8, static_cast<std::int64_t>(newest - (i % days) * dayMicros - i));
        insert.bind(9, createdAt);
        insert.exec();
        insert.reset();
        const std::int64_t orderId = db.getLastInsertRowid();
        number.bind(1, QStringLiteral("B%1-%2").arg(scope.branchId).arg(orderId, 6, 10, QLatin1Char('0')).toStdString());
        number.bind(2, orderId);
        number.exec();
        number.reset();
        int lineNumber = 0;
        // Must repeat the choice made for the total above: the first product with its quantity,
        // then one piece of the second. Otherwise the lines would not add up to the order.
        for (int part = 0; part < (twoLines ? 2 : 1); ++part) {
            const auto &product = part == 0 ? first : second;
            const int q = part == 0 ? quantity : 1;
            line.bind(1, orderId);
            line.bind(2, ++lineNumber);
            line.bind(3, product.name);
            line.bind(4, static_cast<double>(q));
            line.bind(5, product.price);
            line.bind(6, roundCents(product.price * q));
            line.exec();
            line.reset();
        }
    }
    transaction.commit();
    return count;
}

}  // namespace vds
