/*
 * Checks how an order is written to JSON for storing and for bulk sending, and how stored orders
 * and the backend's replies are read back. Writing is compared as exact text, so key order,
 * omitted keys and the form of numbers are all part of the contract. Reading is mostly lenient
 * with numbers and strict with text and booleans, where a wrong type throws a DecodingException.
 * The tests share no state: each builds its own request, often from one common sample, or parses
 * literal JSON.
 */
#include "data/core/dto/bulk_place_orders_data.h"
#include "data/core/dto/place_order_request_json.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

Json parse(const char *text)
{
    return JsonRead::parse(QByteArray(text));
}

// Compact text in the order the keys were inserted, which lets a single string comparison cover
// order, presence and number format.
std::string dump(const Json &json)
{
    return json.dump();
}

// The two items divide the optional fields between them: coffee has a variant and toppings, water
// has warehouse, reason and tax ids. One dump thus shows each optional key both written and
// omitted.
PlaceOrderRequest sampleRequest()
{
    PlaceOrderRequest request;
    request.channelId = 3;
    request.placedOffline = true;
    request.subtotal = 12.0;
    // Not the sum of the items, and writing it does not depend on that. As 0.1 has no exact binary
    // form, it shows that reals are written in short form, without a tail of digits.
    request.total = 0.1;
    request.pricingMode = QStringLiteral("inclusive");

    PlaceOrderItemRequest coffee;
    coffee.productId = 7;
    coffee.productVariantId = 70;
    coffee.productName = QStringLiteral("Café");
    // A quantity remembers whether it was given as an integer or a real. This one is written as 2,
    // while the 1.5 of the water stays a real.
    coffee.quantity = 2;
    coffee.unitPrice = 6.0;
    coffee.totalBeforeDiscount = 12.0;
    coffee.discountAmount = 0.3;
    coffee.totalAfterDiscount = 11.7;
    coffee.taxPercentage = 19.0;
    coffee.taxAmount = 1.87;
    coffee.totalAfterTax = 13.57;
    coffee.toppings = {{5, 1}, {6, 2}};

    PlaceOrderItemRequest water;
    water.productId = 8;
    water.productName = QStringLiteral("Water");
    water.quantity = 1.5;
    water.warehouseId = 4;
    water.reason = QStringLiteral("spill");
    water.taxClassId = 9;
    water.taxRateId = 10;
    request.items = {coffee, water};
    request.payment = PlaceOrderPaymentRequest{QStringLiteral("Card"), 2, std::nullopt};
    return request;
}

TEST(PlaceOrderRequestJson, WritesEveryKeyInOrderWithRealsAlwaysFractional)
{
    // Absent values are handled in two ways: the order's notes and customer fields are written as
    // null, but an item's optional keys are left out. Amounts keep a fraction even when whole, so
    // 12 appears as 12.0. Water's amounts were never set and appear as 0.0.
    EXPECT_EQ(dump(PlaceOrderJson::toJson(sampleRequest())),
              R"({"channel_id":3,"discount_note":null,"customer_name":null,"customer_phone":null,"notes":null,)"
              R"("placed_offline":true,"subtotal":12.0,"total":0.1,"pricing_mode":"inclusive","items":[)"
              R"({"product_id":7,"product_variant_id":70,"product_name":"Café","quantity":2,"unit_price":6.0,)"
              R"("total_before_discount":12.0,"discount_amount":0.3,"total_after_discount":11.7,)"
              R"("tax_percentage":19.0,"tax_amount":1.87,"total_after_tax":13.57,)"
              R"("toppings":[{"topping_id":5,"quantity":1},{"topping_id":6,"quantity":2}]},)"
              R"({"product_id":8,"product_name":"Water","quantity":1.5,"unit_price":0.0,)"
              R"("total_before_discount":0.0,"discount_amount":0.0,"total_after_discount":0.0,)"
              R"("tax_percentage":0.0,"tax_amount":0.0,"total_after_tax":0.0,)"
              R"("warehouse_id":4,"reason":"spill","tax_class_id":9,"tax_rate_id":10}],)"
              R"("payment":{"method":"Card","payment_method_id":2}})");
}

TEST(PlaceOrderRequestJson, OmitsAbsentPartsButKeepsAnEmptyItemList)
{
    // A request without items still writes "items":[], whereas an item without toppings has no
    // "toppings" key. Payment and placed_at are missing here because neither is set.
    PlaceOrderRequest bare;
    bare.discountNote = QStringLiteral("10% off");
    EXPECT_EQ(dump(PlaceOrderJson::toJson(bare)),
              R"({"channel_id":0,"discount_note":"10% off","customer_name":null,"customer_phone":null,)"
              R"("notes":null,"placed_offline":false,"subtotal":0.0,"total":0.0,"pricing_mode":"exclusive",)"
              R"("items":[]})");

    bare.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), std::nullopt, 25.5};
    bare.placedAt = QStringLiteral("2024-05-01T09:30:12.345Z");
    const Json json = PlaceOrderJson::toJson(bare);
    EXPECT_EQ(dump(json["payment"]), R"({"method":"Cash","amount":25.5})");
    // placed_at is written after the payment, so as the last key it is what back() returns.
    EXPECT_EQ(json.back(), "2024-05-01T09:30:12.345Z");
}

TEST(PlaceOrderRequestJson, BulkElementLeadsWithTheKeyAndAlwaysCarriesPlacedAt)
{
    using namespace std::chrono;
    const auto at = sys_days(year(2024) / 5 / 1) + hours(9) + minutes(30) + seconds(12);

    PlaceOrderRequest request = sampleRequest();
    const Json fresh = PlaceOrderJson::toBulkJson(request, QStringLiteral("key-1"), at + microseconds(345678));
    // The sample has no placedAt of its own, so its stored form lacks that key, and the bulk form
    // adds exactly two: the idempotency key in front and placed_at at the end.
    ASSERT_EQ(fresh.size(), PlaceOrderJson::toJson(request).size() + 2);
    EXPECT_EQ(fresh.begin().key(), "idempotency_key");
    EXPECT_EQ(fresh["idempotency_key"], "key-1");
    EXPECT_EQ(fresh["placed_at"], "2024-05-01T09:30:12.345678Z");
    EXPECT_EQ(std::prev(fresh.end()).key(), "placed_at");
    // The rest is the stored form, in its order.
    Json rest = fresh;
    rest.erase("idempotency_key");
    rest.erase("placed_at");
    EXPECT_EQ(dump(rest), dump(PlaceOrderJson::toJson(request)));

    // A time already stored in the request wins over the one passed in, so an order keeps the
    // moment it was placed however late it is sent.
    request.placedAt = QStringLiteral("2023-01-02T03:04:05.006Z");
    const Json kept = PlaceOrderJson::toBulkJson(request, QStringLiteral("key-2"), at);
    EXPECT_EQ(kept["placed_at"], "2023-01-02T03:04:05.006Z");
    EXPECT_EQ(std::prev(kept.end()).key(), "placed_at");

    // Without a given time the current one is used.
    request.placedAt.reset();
    const auto before = system_clock::now();
    const QString now =
        QString::fromStdString(PlaceOrderJson::toBulkJson(request, QStringLiteral("k"))["placed_at"].get<std::string>());
    const QDateTime parsed = QDateTime::fromString(now, Qt::ISODateWithMs);
    ASSERT_TRUE(parsed.isValid()) << now.toStdString();
    EXPECT_TRUE(now.endsWith(QLatin1Char('Z')));
    // The clock was read just before the call, and five seconds allow for a slow run.
    EXPECT_LE(std::abs(parsed.toMSecsSinceEpoch()
                       - duration_cast<milliseconds>(before.time_since_epoch()).count()),
              5000);
}

TEST(PlaceOrderRequestJson, PlacedAtHasMillisecondsAndMicrosecondsOnlyWhenNonZero)
{
    using namespace std::chrono;
    // The last second of a year: if a fraction were rounded up into the seconds, the date and the
    // year would change too and the mismatch would be plain.
    const auto base = sys_days(year(2024) / 12 / 31) + hours(23) + minutes(59) + seconds(59);
    // Three digits are the minimum, so 0 gives .000. Six appear once there is something below a
    // millisecond: 345000 gives .345 but 345678 gives .345678, and 7 is padded to .000007.
    const struct
    {
        microseconds offset;
        const char *expected;
    } cases[] = {
        {microseconds(0), "2024-12-31T23:59:59.000Z"},
        {microseconds(345000), "2024-12-31T23:59:59.345Z"},
        {microseconds(345678), "2024-12-31T23:59:59.345678Z"},
        {microseconds(7), "2024-12-31T23:59:59.000007Z"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceOrderRequest::formatPlacedAt(base + c.offset), QLatin1String(c.expected));
}

TEST(PlaceOrderRequestJson, ReadsBackWhatItWrites)
{
    PlaceOrderRequest request = sampleRequest();
    // Fills fields that the sample leaves empty, so that the round trip covers them as well.
    request.discountNote = QStringLiteral("Happy hour");
    request.notes = QStringLiteral("no ice");
    request.payment->amount = 13.57;
    request.placedAt = QStringLiteral("2024-05-01T09:30:12.345Z");
    EXPECT_EQ(PlaceOrderJson::fromJson(PlaceOrderJson::toJson(request)), request);
    // The second trip goes through real bytes. It would fail if the text lost something the JSON
    // object still holds, such as the difference between an integer and a real quantity.
    EXPECT_EQ(PlaceOrderJson::fromJson(JsonRead::parse(JsonRead::serialize(PlaceOrderJson::toJson(request)))), request);
}

TEST(PlaceOrderRequestJson, ReadsStoredNumbersLeniently)
{
    // The values are raw JSON and are pasted in without quotes, so "12" in quotes tests text and
    // the bare 12 a number. Fractions are cut towards zero, 12.9 to 12 and -4.7 to -4, and what
    // can't be read gives 0.
    const struct
    {
        const char *channelId;
        int expected;
    } channels[] = {{"12", 12}, {R"("12")", 12}, {R"("abc")", 0}, {"12.9", 12}, {"null", 0}, {"-4.7", -4}};
    for (const auto &c : channels) {
        const Json json = parse((std::string(R"({"channel_id":)") + c.channelId + "}").c_str());
        EXPECT_EQ(PlaceOrderJson::fromJson(json).channelId, c.expected) << c.channelId;
    }

    const PlaceOrderRequest request = PlaceOrderJson::fromJson(parse(R"({
        "subtotal": "12.50", "total": 7, "placed_offline": null,
        "items": [
          {"product_id": "5", "product_name": null, "quantity": 2, "unit_price": "x", "tax_amount": null,
           "product_variant_id": null, "warehouse_id": "abc", "tax_class_id": 3.9,
           "toppings": [{"topping_id": "8", "quantity": 1.9}, 4, "x"]},
          "not an item",
          {"product_id": 6, "quantity": 1.5, "toppings": {"topping_id": 1}},
          {"product_id": 7, "quantity": "3"}
        ],
        "payment": {"method": null, "amount": null, "payment_method_id": "2"}
    })"));
    EXPECT_EQ(request.subtotal, 12.5);
    EXPECT_EQ(request.total, 7.0);
    EXPECT_FALSE(request.placedOffline);
    EXPECT_EQ(request.pricingMode, QStringLiteral("exclusive"));
    EXPECT_FALSE(request.discountNote.has_value());
    // Four entries were sent, but the text one is dropped, so product 6 moves up to index 1 and
    // product 7 to index 2.
    ASSERT_EQ(request.items.size(), 3);

    const PlaceOrderItemRequest &first = request.items[0];
    EXPECT_EQ(first.productId, 5);
    EXPECT_EQ(first.productName, QString());
    EXPECT_EQ(first.quantity, PlaceOrderItemRequest::Quantity(2));
    EXPECT_EQ(first.unitPrice, 0.0);
    EXPECT_EQ(first.taxAmount, 0.0);
    // A null id counts as absent, unlike the unreadable warehouse id below.
    EXPECT_FALSE(first.productVariantId.has_value());
    EXPECT_EQ(first.warehouseId, std::optional<int>(0)); // present but unreadable: 0, not absent
    EXPECT_EQ(first.taxClassId, std::optional<int>(3));
    EXPECT_FALSE(first.taxRateId.has_value());
    // The bare 4 and "x" are skipped, and the topping quantity 1.9 is cut to 1.
    EXPECT_EQ(first.toppings, (QList<PlaceOrderToppingRequest>{{8, 1}}));

    EXPECT_EQ(request.items[1].quantity, PlaceOrderItemRequest::Quantity(1.5));
    // Toppings sent as an object and not as a list read as an empty list; the item itself
    // survives.
    EXPECT_TRUE(request.items[1].toppings.isEmpty());
    // Text quantities become reals and are written back as such.
    EXPECT_EQ(request.items[2].quantity, PlaceOrderItemRequest::Quantity(3.0));
    EXPECT_EQ(dump(PlaceOrderJson::toJson(request.items[2])["quantity"]), "3.0");

    ASSERT_TRUE(request.payment.has_value());
    // A null method falls back to lower-case "cash", which differs from the "Cash" used in other
    // tests.
    EXPECT_EQ(request.payment->method, QStringLiteral("cash"));
    // A null amount becomes 0.0, while a missing key leaves the amount empty, as the last check of
    // this test shows. The two must not be merged.
    EXPECT_EQ(request.payment->amount, std::optional<double>(0.0));
    EXPECT_EQ(request.payment->paymentMethodId, std::optional<int>(2));

    // A container of the wrong kind does not throw: items as an object gives no items, and payment
    // as text gives no payment.
    const PlaceOrderRequest other = PlaceOrderJson::fromJson(parse(R"({"items": {}, "payment": "cash"})"));
    EXPECT_TRUE(other.items.isEmpty());
    EXPECT_FALSE(other.payment.has_value());
    const PlaceOrderRequest noAmount = PlaceOrderJson::fromJson(parse(R"({"payment": {"method": "Card"}})"));
    ASSERT_TRUE(noAmount.payment.has_value());
    EXPECT_FALSE(noAmount.payment->amount.has_value());
}

TEST(PlaceOrderRequestJson, WrongTypesInTextOrBooleanKeysFailToDecode)
{
    // Each text has one wrong type at some level: in the order, in an item or in the payment. A
    // single bad item field is enough to fail the whole order, whereas an item that is no object
    // at all is skipped.
    for (const char *text : {R"({"notes": 5})", R"({"pricing_mode": true})", R"({"placed_offline": "yes"})",
                             R"({"placed_at": 1714555812})", R"({"items": [{"product_name": 3}]})",
                             R"({"items": [{"reason": []}]})", R"({"payment": {"method": 1}})"}) {
        EXPECT_THROW(PlaceOrderJson::fromJson(parse(text)), DecodingException) << text;
    }
}

TEST(PlaceOrderRequestJson, CopyWithReplacesOnlyWhatIsGiven)
{
    PlaceOrderRequest request = sampleRequest();
    request.placedAt = QStringLiteral("2024-05-01T09:30:12.345Z");

    // An empty argument means "keep", so the payment and the time stay and only the flag changes.
    // For the same reason copyWith() can't be used to remove a payment.
    const PlaceOrderRequest flagOnly = request.copyWith(std::nullopt, false);
    PlaceOrderRequest expected = request;
    expected.placedOffline = false;
    EXPECT_EQ(flagOnly, expected);

    const PlaceOrderPaymentRequest cash{QStringLiteral("Cash"), std::nullopt, 5.0};
    const PlaceOrderRequest all = request.copyWith(cash, true, QStringLiteral("2025-01-01T00:00:00.000Z"));
    // Starts again from the request, since the flag was changed above. It is true there already,
    // which is why it is not set here.
    expected = request;
    expected.payment = cash;
    expected.placedAt = QStringLiteral("2025-01-01T00:00:00.000Z");
    EXPECT_EQ(all, expected);
}

TEST(BulkPlaceOrdersDataJson, ReadsResultsInOrderAndLeniently)
{
    EXPECT_TRUE(BulkPlaceOrdersData::fromJson(parse("{}")).results.isEmpty());
    EXPECT_TRUE(BulkPlaceOrdersData::fromJson(parse(R"({"results": null})")).results.isEmpty());
    // A missing or null list is read as empty, but an object in its place throws. This is stricter
    // than the items of an order, where an object gives an empty list.
    EXPECT_THROW(BulkPlaceOrdersData::fromJson(parse(R"({"results": {}})")), DecodingException);
    EXPECT_THROW(BulkPlaceOrdersData::fromJson(parse(R"({"results": [{"success": "yes"}]})")), DecodingException);
    EXPECT_THROW(BulkPlaceOrdersData::fromJson(parse(R"({"results": [{"message": 4}]})")), DecodingException);

    // A status given as text is read, so "422" gives 422, but 409.5 is not cut to 409 as a channel
    // id would be: it gives 0, like "abc" and a missing status.
    const BulkPlaceOrdersData data = BulkPlaceOrdersData::fromJson(parse(R"({"results": [
        {"success": true, "status": 201, "order": {"id": 55}},
        7,
        {"success": null, "status": "422", "message": "Out of stock", "order": "nope"},
        {"status": "abc"},
        {"status": 409.5},
        {"success": false}
    ]})"));
    // The element 7 keeps its position as a failed result, so later results stay on their orders.
    ASSERT_EQ(data.results.size(), 6);
    EXPECT_TRUE(data.results[0].success);
    EXPECT_EQ(data.results[0].status, 201);
    ASSERT_TRUE(data.results[0].order.has_value());
    EXPECT_EQ(data.results[0].order->id, QStringLiteral("55"));
    EXPECT_FALSE(data.results[1].success);
    EXPECT_EQ(data.results[1].status, 0);
    EXPECT_FALSE(data.results[1].order.has_value());
    EXPECT_FALSE(data.results[1].message.has_value());
    EXPECT_FALSE(data.results[2].success);
    EXPECT_EQ(data.results[2].status, 422);
    EXPECT_EQ(data.results[2].message, QStringLiteral("Out of stock"));
    // An order that is not an object reads as absent and leaves the rest of the result intact.
    EXPECT_FALSE(data.results[2].order.has_value());
    EXPECT_EQ(data.results[3].status, 0);
    EXPECT_EQ(data.results[4].status, 0);
    EXPECT_EQ(data.results[5].status, 0);
    EXPECT_FALSE(data.results[5].message.has_value());
}

TEST(PlacedOrderDtoJson, KeepsAmountsAsTheyArrivedAndFindsTheEInvoice)
{
    // Here eInvoice is null, so the reader goes on to e_invoice, whose code has the key qr_code.
    // The amounts mix numbers and text to show that no digits are added or removed: "0.00" stays
    // as it is and 10 becomes "10".
    const PlacedOrderDto dto = PlacedOrderDto::fromJson(parse(R"({
        "id": 123, "status": "paid", "subtotal": 12.5, "discountAmount": "0.00", "taxAmount": 1,
        "total": 10, "eInvoice": null, "e_invoice": {"qr_code": "QR-1", "status": "submitted", "simulated": true}
    })"));
    EXPECT_EQ(dto.id, QStringLiteral("123"));
    EXPECT_EQ(dto.status, QStringLiteral("paid"));
    EXPECT_EQ(dto.subtotal, QStringLiteral("12.5"));
    EXPECT_EQ(dto.discountAmount, QStringLiteral("0.00"));
    EXPECT_EQ(dto.taxAmount, QStringLiteral("1"));
    EXPECT_EQ(dto.total, QStringLiteral("10"));
    // The entity takes over neither the status nor the tax amount; these stay in the DTO.
    EXPECT_EQ(dto.toEntity(),
              (PlacedOrderEntity{QStringLiteral("123"), QStringLiteral("12.5"), QStringLiteral("0.00"),
                                 QStringLiteral("10"),
                                 EInvoiceEntity{QStringLiteral("QR-1"), QStringLiteral("submitted"), true}}));

    const PlacedOrderDto bare = PlacedOrderDto::fromJson(parse(R"({"total": "10.000", "eInvoice": "x",
                                                                    "e_invoice": {"qrCode": "unused"}})"));
    EXPECT_EQ(bare.id, QString());
    EXPECT_EQ(bare.total, QStringLiteral("10.000"));
    EXPECT_EQ(bare.subtotal, QString());
    EXPECT_FALSE(bare.eInvoice.has_value()); // "eInvoice" is present, so "e_invoice" is not consulted
    EXPECT_THROW(PlacedOrderDto::fromJson(parse(R"({"status": 3})")), DecodingException);
}

TEST(EInvoiceDtoJson, KeepsOnlyValuesOfTheRightType)
{
    // The second spelling of the key is used when the first is null, but not when it holds a value
    // of the wrong type: 42 blocks "B" and the code stays empty. A wrong status type gives empty
    // text instead of an exception, and simulated accepts only the boolean true.
    const struct
    {
        const char *json;
        EInvoiceEntity expected;
    } cases[] = {
        {R"({"qrCode": "A", "qr_code": "B", "status": "ok", "simulated": true})", {QStringLiteral("A"), QStringLiteral("ok"), true}},
        {R"({"qrCode": null, "qr_code": "B"})", {QStringLiteral("B"), QString(), false}},
        {R"({"qrCode": 42, "qr_code": "B", "status": 1, "simulated": "true"})", {std::nullopt, QString(), false}},
        {R"({"simulated": 1})", {std::nullopt, QString(), false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EInvoiceDto::fromJson(parse(c.json)).toEntity(), c.expected) << c.json;
}

TEST(EInvoiceEntityTest, PrintsTheQrCodeOnlyForUsableRegistrations)
{
    // The status is compared without regard to case or outer spaces, so "Pending " and " FAILED"
    // block printing just as "rejected" does. An empty status does not block it, but an empty or
    // missing code does.
    const struct
    {
        std::optional<QString> qrCode;
        QString status;
        bool printable;
    } cases[] = {
        {QStringLiteral("QR"), QStringLiteral("Pending "), false},
        {QStringLiteral("QR"), QStringLiteral(" FAILED"), false},
        {QStringLiteral("QR"), QStringLiteral("rejected"), false},
        {QStringLiteral("QR"), QStringLiteral("submitted"), true},
        {QStringLiteral("QR"), QString(), true},
        {QString(), QStringLiteral("submitted"), false},
        {std::nullopt, QStringLiteral("submitted"), false},
    };
    for (const auto &c : cases) {
        const EInvoiceEntity invoice{c.qrCode, c.status, false};
        EXPECT_EQ(invoice.printableQrCode().has_value(), c.printable) << c.status.toStdString();
        // Where a code is printable it must also come back unchanged.
        if (c.printable) {
            EXPECT_EQ(invoice.printableQrCode(), c.qrCode);
        }
    }

    const EInvoiceEntity printable{QStringLiteral("P"), QStringLiteral("ok"), false};
    const EInvoiceEntity pending{QStringLiteral("Q"), QStringLiteral("pending"), false};
    const EInvoiceEntity otherPending{QStringLiteral("R"), QStringLiteral("pending"), true};
    // A printable invoice wins from either position. If neither is printable the first one is
    // kept, and the second is used only when the first is absent.
    EXPECT_EQ(EInvoiceEntity::forReceipt(pending, printable), printable);
    EXPECT_EQ(EInvoiceEntity::forReceipt(printable, pending), printable);
    EXPECT_EQ(EInvoiceEntity::forReceipt(pending, otherPending), pending);
    EXPECT_EQ(EInvoiceEntity::forReceipt(std::nullopt, otherPending), otherPending);
    EXPECT_FALSE(EInvoiceEntity::forReceipt(std::nullopt, std::nullopt).has_value());
}

} // namespace
