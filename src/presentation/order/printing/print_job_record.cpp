/*
 * Turns a print job into JSON text and back, so that a receipt and its kitchen tickets can be
 * printed later from stored text. encode() and decode() mirror each other, as do the two receipt
 * helpers, and the key names have to match on both sides. Only cart-derived data, texts and the
 * reading direction are written; the placed order and the screen are left out. Decoding is lenient
 * about absent values, which get defaults, but gives up the whole record on another version or an
 * exception.
 */
#include "presentation/order/printing/print_job_record.h"

#include "core/logging/log_categories.h"
#include "data/core/dto/json_readers.h"
#include "data/models/cart_line_model.h"

#include <QSet>

#include <exception>

namespace {

// Records with another number are rejected by decode(), so raising it makes the ones already
// stored unreadable. A new key that has a usable default when absent can do without that.
constexpr int recordVersion = 1;

// Writes null for an absent text, so that it stays distinct from an empty one in the record.
Json optionalText(const std::optional<QString> &text)
{
    return text ? JsonRead::fromString(*text) : Json(nullptr);
}

// The order number, print time, QR code and simulated flag are not written:
// PlacedOrderPrinter::print supplies them through copyWith when the job is printed.
Json receiptJson(const OrderReceipt &receipt)
{
    Json lines = Json::array();
    for (const OrderReceiptLine &line : receipt.lines) {
        lines.push_back({{"name", JsonRead::fromString(line.name)},
                         {"quantity", line.quantity},
                         {"unit_price", line.unitPrice},
                         {"line_total", line.lineTotal},
                         {"toppings", optionalText(line.toppings)}});
    }
    return {{"branch", JsonRead::fromString(receipt.branchName)},
            {"cashier", JsonRead::fromString(receipt.cashier)},
            {"payment", JsonRead::fromString(receipt.payment)},
            {"lines", std::move(lines)},
            {"subtotal", receipt.subtotal},
            {"discount", receipt.discount},
            {"discount_label", JsonRead::fromString(receipt.discountLabel)},
            {"tax", receipt.tax},
            {"tax_percent", JsonRead::fromString(receipt.taxPercent)},
            {"tax_included", receipt.taxIncluded},
            {"total", receipt.total}};
}

OrderReceipt receiptFrom(const Json &object)
{
    OrderReceipt receipt;
    receipt.branchName = JsonRead::string(object, "branch").value_or(QString());
    receipt.cashier = JsonRead::string(object, "cashier").value_or(QString());
    receipt.payment = JsonRead::string(object, "payment").value_or(QString());
    if (const Json *lines = JsonRead::array(object, "lines")) {
        for (const Json &line : *lines) {
            // Filled by position, so the order must follow the members of OrderReceiptLine.
            // Quantity, unit price and line total are neighbouring numbers, and swapping them
            // would still compile. Toppings get no fallback, so an absent text stays absent.
            receipt.lines.append({JsonRead::string(line, "name").value_or(QString()),
                                  JsonRead::number(line, "quantity").value_or(0.0),
                                  JsonRead::number(line, "unit_price").value_or(0.0),
                                  JsonRead::number(line, "line_total").value_or(0.0),
                                  JsonRead::string(line, "toppings")});
        }
    }
    receipt.subtotal = JsonRead::number(object, "subtotal").value_or(0.0);
    receipt.discount = JsonRead::number(object, "discount").value_or(0.0);
    receipt.discountLabel = JsonRead::string(object, "discount_label").value_or(QString());
    receipt.tax = JsonRead::number(object, "tax").value_or(0.0);
    receipt.taxPercent = JsonRead::string(object, "tax_percent").value_or(QString());
    receipt.taxIncluded = JsonRead::boolean(object, "tax_included").value_or(false);
    receipt.total = JsonRead::number(object, "total").value_or(0.0);
    return receipt;
}

} // namespace

QString PrintJobRecord::encode(const PlacedOrderPrintJob &job)
{
    Json lines = Json::array();
    QSet<int> used;
    for (const CartLineEntity &line : job.cartLines) {
        lines.push_back(CartLineModel::fromEntity(line).toJson());
        // Collects the category ids that occur in the cart. Lines in categories 3, 3 and 7 leave 3
        // and 7, and the loop below keeps just those two, in the catalog's order.
        used.insert(line.product.categoryId);
    }
    // Only the categories the kitchen tickets name, not the whole catalog's.
    Json categories = Json::array();
    for (const MenuCategoryEntity &category : job.categories) {
        if (used.contains(category.id)) {
            // Only the id and the two names survive the round trip; a category field that kitchen
            // tickets come to need must be added here and in decode().
            categories.push_back({{"id", category.id},
                                  {"name_en", JsonRead::fromString(category.nameEn)},
                                  {"name_ar", JsonRead::fromString(category.nameAr)}});
        }
    }
    const Json record{{"version", recordVersion},
                      {"receipt", receiptJson(job.receipt)},
                      {"lines", std::move(lines)},
                      {"categories", std::move(categories)},
                      {"language", JsonRead::fromString(job.languageCode)},
                      {"channel", JsonRead::fromString(job.channelName)},
                      {"right_to_left", job.direction == Qt::RightToLeft}};
    return QString::fromUtf8(JsonRead::serialize(record));
}

std::optional<PlacedOrderPrintJob> PrintJobRecord::decode(const QString &text)
{
    try {
        const Json record = JsonRead::parse(text.toUtf8());
        // A missing version is an empty optional, which also compares unequal and is rejected.
        if (JsonRead::integer(record, "version") != recordVersion)
            return std::nullopt;
        // The placed order and the screen keep their defaults. With a null screen,
        // PlacedOrderPrinter::print does not stop early.
        PlacedOrderPrintJob job;
        if (const Json *receipt = JsonRead::object(record, "receipt"))
            job.receipt = receiptFrom(*receipt);
        if (const Json *lines = JsonRead::array(record, "lines")) {
            // A standard exception from any one line discards the whole record, so a job is not
            // returned with part of its cart missing.
            for (const Json &line : *lines)
                job.cartLines.append(CartLineModel::fromJson(line).toEntity());
        }
        if (const Json *categories = JsonRead::array(record, "categories")) {
            for (const Json &category : *categories) {
                MenuCategoryEntity entity;
                entity.id = JsonRead::integer(category, "id").value_or(0);
                entity.nameEn = JsonRead::string(category, "name_en").value_or(QString());
                entity.nameAr = JsonRead::string(category, "name_ar").value_or(QString());
                job.categories.append(entity);
            }
        }
        job.languageCode = JsonRead::string(record, "language").value_or(QString());
        job.channelName = JsonRead::string(record, "channel").value_or(QString());
        // A record that gives no direction is printed left to right.
        job.direction = JsonRead::boolean(record, "right_to_left").value_or(false) ? Qt::RightToLeft : Qt::LeftToRight;
        return job;
    } catch (const std::exception &error) {
        // Reported as a warning and answered like an unknown version, so the caller sees one kind
        // of failure for both.
        qCWarning(lcPrinting).noquote() << "A stored print record cannot be read:" << error.what();
        return std::nullopt;
    }
}
