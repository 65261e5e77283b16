#include "data/core/dto/sync_catalog_fast_reader.h"

#include "core/utils/heap_release.h"
#include "data/core/dto/sync_shared_texts.h"

// g++ 12 sees the value slot of the parser's error-or-value results as read before it is set, inside
// the parser's own inline code, where every read is behind a check of the error.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized" // GCC only
#endif

// The parser's classes change shape with this switch: it must match the library's own build.
#ifndef SIMDJSON_THREADS_ENABLED
#define SIMDJSON_THREADS_ENABLED 1
#endif
#include <simdjson.h>

#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The answer holds something this reader does not read exactly as the streaming reader; it is left to that one.
struct NotTaken
{
};

// Far below the streaming reader's limit, so anything it would refuse for depth is left to it.
constexpr std::size_t maxDepth = 64;

// By value: the parser's results hand out references into themselves, which a range-for over a
// temporary result would outlive.
simdjson::dom::object objectOf(element value)
{
    return value.get_object().value_unsafe();
}

simdjson::dom::array arrayOf(element value)
{
    return value.get_array().value_unsafe();
}

QString text(std::string_view value)
{
    return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

bool fitsInt(std::int64_t value)
{
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// The tree parser's value of the same text: non-negative integers are unsigned there.
Json toJson(element value)
{
    switch (value.type()) {
    case element_type::ARRAY: {
        Json list = Json::array();
        for (const element item : arrayOf(value))
            list.push_back(toJson(item));
        return list;
    }
    case element_type::OBJECT: {
        Json object = Json::object();
        // A repeated key keeps its first place and its last value, as the tree parser does.
        for (const auto field : objectOf(value))
            object[std::string(field.key)] = toJson(field.value);
        return object;
    }
    case element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
    }
    case element_type::UINT64:
        return Json(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return Json(value.get_double().value_unsafe());
    case element_type::STRING:
        return Json(std::string(value.get_string().value_unsafe()));
    case element_type::BOOL:
        return Json(value.get_bool().value_unsafe());
    case element_type::NULL_VALUE:
        break;
    }
    return Json(nullptr);
}

// The readers below match JsonRead's on the same value; where JsonRead would throw, they give up.

std::optional<QString> strictString(element value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw NotTaken{};
    return text(value.get_string().value_unsafe());
}

std::optional<bool> strictBoolean(element value)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_bool())
        throw NotTaken{};
    return value.get_bool().value_unsafe();
}

std::optional<int> strictInteger(element value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.type() != element_type::INT64 || !fitsInt(value.get_int64().value_unsafe()))
        throw NotTaken{};
    return static_cast<int>(value.get_int64().value_unsafe());
}

int lenientInt(element value)
{
    switch (value.type()) {
    case element_type::INT64: {
        const std::int64_t number = value.get_int64().value_unsafe();
        return fitsInt(number) ? static_cast<int>(number) : 0;
    }
    case element_type::DOUBLE: {
        const double truncated = std::trunc(value.get_double().value_unsafe());
        if (!std::isfinite(truncated) || truncated < std::numeric_limits<int>::min()
            || truncated > std::numeric_limits<int>::max())
            return 0;
        return static_cast<int>(truncated);
    }
    case element_type::STRING: {
        bool ok = false;
        const int parsed = text(value.get_string().value_unsafe()).trimmed().toInt(&ok, 10);
        return ok ? parsed : 0;
    }
    default:
        // Above the int range, null, true/false, lists and objects: no decimal integer.
        return 0;
    }
}

double lenientReal(element value)
{
    switch (value.type()) {
    case element_type::INT64:
        return static_cast<double>(value.get_int64().value_unsafe());
    case element_type::UINT64:
        return static_cast<double>(value.get_uint64().value_unsafe());
    case element_type::DOUBLE:
        return value.get_double().value_unsafe();
    case element_type::STRING: {
        bool ok = false;
        const double parsed = text(value.get_string().value_unsafe()).trimmed().toDouble(&ok);
        return ok && std::isfinite(parsed) ? parsed : 0.0;
    }
    default:
        return 0.0;
    }
}

QString priceText(element value)
{
    if (value.is_null())
        return QStringLiteral("0");
    if (value.is_string())
        return text(value.get_string().value_unsafe());
    return JsonRead::textForm(toJson(value));
}

std::optional<QString> trimmedText(element value)
{
    if (!value.is_string())
        return std::nullopt;
    QString trimmed = text(value.get_string().value_unsafe()).trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

LocalizedText localized(element value)
{
    LocalizedText localizedText;
    if (!value.is_object())
        return localizedText;
    for (const auto field : objectOf(value)) {
        if (field.key == "ar")
            localizedText.ar = strictString(field.value);
        else if (field.key == "en")
            localizedText.en = strictString(field.value);
    }
    return localizedText;
}

// The object elements of a list, each read with `read`; a value that is no list gives none.
template<typename T, typename Read>
QList<T> objectsOf(element value, Read read)
{
    QList<T> items;
    if (!value.is_array())
        return items;
    const simdjson::dom::array list = arrayOf(value);
    items.reserve(static_cast<qsizetype>(list.size()));
    for (const element item : list) {
        if (item.is_object())
            items.append(read(item));
    }
    return items;
}

SyncProductChannelPriceDto channelPrice(element value)
{
    SyncProductChannelPriceDto price;
    for (const auto field : objectOf(value)) {
        if (field.key == "channelId")
            price.channelId = strictInteger(field.value).value_or(0);
        else if (field.key == "slug")
            price.slug = strictString(field.value).value_or(QString());
        else if (field.key == "price")
            price.price = strictString(field.value);
        else if (field.key == "available")
            price.available = strictBoolean(field.value).value_or(false);
    }
    return price;
}

SyncToppingDto topping(element value)
{
    SyncToppingDto item;
    item.price = QStringLiteral("0");
    int maxQuantity = 0;
    for (const auto field : objectOf(value)) {
        if (field.key == "id")
            item.id = lenientInt(field.value);
        else if (field.key == "name")
            item.name = localized(field.value);
        else if (field.key == "price")
            item.price = priceText(field.value);
        else if (field.key == "maxQuantity")
            maxQuantity = lenientInt(field.value);
        else if (field.key == "imageUrl")
            item.imageUrl = trimmedText(field.value);
    }
    item.maxQuantity = maxQuantity > 0 ? maxQuantity : 1;
    return item;
}

SyncVariantDto variant(element value)
{
    SyncVariantDto item;
    item.price = QStringLiteral("0");
    for (const auto field : objectOf(value)) {
        if (field.key == "id")
            item.id = lenientInt(field.value);
        else if (field.key == "name")
            item.name = localized(field.value);
        else if (field.key == "isDefault")
            item.isDefault = strictBoolean(field.value).value_or(false);
        else if (field.key == "sku")
            item.sku = trimmedText(field.value);
        else if (field.key == "barcode")
            item.barcode = trimmedText(field.value);
        else if (field.key == "imageUrl")
            item.imageUrl = trimmedText(field.value);
        else if (field.key == "price")
            item.price = priceText(field.value);
        else if (field.key == "prices")
            item.prices = objectsOf<SyncProductChannelPriceDto>(field.value, channelPrice);
        else if (field.key == "toppings")
            item.toppings = objectsOf<SyncToppingDto>(field.value, topping);
    }
    return item;
}

SyncProductDto product(element value)
{
    SyncProductDto item;
    for (const auto field : objectOf(value)) {
        if (field.key == "id")
            item.id = lenientInt(field.value);
        else if (field.key == "categoryId")
            item.categoryId = lenientInt(field.value);
        else if (field.key == "name")
            item.name = localized(field.value);
        else if (field.key == "description")
            item.description = localized(field.value);
        else if (field.key == "imageUrl")
            item.imageUrl = strictString(field.value);
        else if (field.key == "hasVariants")
            item.hasVariants = strictBoolean(field.value).value_or(false);
        else if (field.key == "taxRatePercentage")
            item.taxRatePercentage = lenientReal(field.value);
        else if (field.key == "variants")
            item.variants = objectsOf<SyncVariantDto>(field.value, variant);
    }
    return item;
}

// The same strict checks as the readers above, without reading: an answer that passes is read by
// them without giving up.
void checkText(element value)
{
    if (!value.is_null() && !value.is_string())
        throw NotTaken{};
}

void checkBoolean(element value)
{
    if (!value.is_null() && !value.is_bool())
        throw NotTaken{};
}

void checkLocalized(element value)
{
    if (!value.is_object())
        return;
    for (const auto field : objectOf(value)) {
        if (field.key == "ar" || field.key == "en")
            checkText(field.value);
    }
}

template<typename Check>
void checkObjectsOf(element value, Check check)
{
    if (!value.is_array())
        return;
    for (const element item : arrayOf(value)) {
        if (item.is_object())
            check(item);
    }
}

void checkChannelPrice(element value)
{
    for (const auto field : objectOf(value)) {
        if (field.key == "channelId")
            strictInteger(field.value);
        else if (field.key == "slug" || field.key == "price")
            checkText(field.value);
        else if (field.key == "available")
            checkBoolean(field.value);
    }
}

void checkTopping(element value)
{
    for (const auto field : objectOf(value)) {
        if (field.key == "name")
            checkLocalized(field.value);
    }
}

void checkVariant(element value)
{
    for (const auto field : objectOf(value)) {
        if (field.key == "name")
            checkLocalized(field.value);
        else if (field.key == "isDefault")
            checkBoolean(field.value);
        else if (field.key == "prices")
            checkObjectsOf(field.value, checkChannelPrice);
        else if (field.key == "toppings")
            checkObjectsOf(field.value, checkTopping);
    }
}

void checkProduct(element value)
{
    for (const auto field : objectOf(value)) {
        if (field.key == "name" || field.key == "description")
            checkLocalized(field.value);
        else if (field.key == "imageUrl")
            checkText(field.value);
        else if (field.key == "hasVariants")
            checkBoolean(field.value);
        else if (field.key == "variants")
            checkObjectsOf(field.value, checkVariant);
    }
}

// The last value under `key` when it has the given type; a repeated key replaces the earlier value.
std::optional<element> lastOf(element object, std::string_view key, element_type type)
{
    std::optional<element> found;
    for (const auto field : objectOf(object)) {
        if (field.key == key)
            found = field.value;
    }
    if (found && found->type() != type)
        return std::nullopt;
    return found;
}

bool isProductList(std::string_view key)
{
    return key == "created" || key == "updated";
}

// The answer as the envelope reader sees it: the product objects of every "data" → "products" →
// "created"/"updated" list are left out, other elements of those lists stay.
Json remainderOf(element root)
{
    Json answer = Json::object();
    for (const auto field : objectOf(root)) {
        if (field.key != "data" || !field.value.is_object()) {
            answer[std::string(field.key)] = toJson(field.value);
            continue;
        }
        Json data = Json::object();
        for (const auto dataField : objectOf(field.value)) {
            if (dataField.key != "products" || !dataField.value.is_object()) {
                data[std::string(dataField.key)] = toJson(dataField.value);
                continue;
            }
            Json products = Json::object();
            for (const auto list : objectOf(dataField.value)) {
                if (!isProductList(list.key) || !list.value.is_array()) {
                    products[std::string(list.key)] = toJson(list.value);
                    continue;
                }
                Json kept = Json::array();
                for (const element item : arrayOf(list.value)) {
                    if (!item.is_object())
                        kept.push_back(toJson(item));
                }
                products[std::string(list.key)] = std::move(kept);
            }
            data[std::string(dataField.key)] = std::move(products);
        }
        answer[std::string(field.key)] = std::move(data);
    }
    return answer;
}

// A parsed and checked answer whose products are still to be read. The elements point into the
// parser's document, so the parser stays where it was made.
struct Checked
{
    std::unique_ptr<simdjson::dom::parser> parser;
    std::optional<element> created;
    std::optional<element> updated;
    qsizetype createdCount = 0;
    qsizetype updatedCount = 0;
    QByteArray remainder;
};

qsizetype checkProducts(std::optional<element> list)
{
    qsizetype count = 0;
    if (!list)
        return count;
    for (const element item : arrayOf(*list)) {
        if (item.is_object()) {
            checkProduct(item);
            ++count;
        }
    }
    return count;
}

std::optional<Checked> check(QByteArray &body)
{
    const auto size = static_cast<std::size_t>(body.size());
    if (size == 0)
        return std::nullopt;
    // The parser reads in blocks that may run past the text; the bytes there are never used.
    body.reserve(body.size() + qsizetype(simdjson::SIMDJSON_PADDING));
    Checked checked;
    checked.parser = std::make_unique<simdjson::dom::parser>();
    if (checked.parser->allocate(size, maxDepth) != simdjson::SUCCESS)
        return std::nullopt;
    // The parser's tables are several times the answer's size and are filled once, front to back.
    adviseLargePages(checked.parser->doc.tape.get(), (size + 3) * sizeof(std::uint64_t));
    adviseLargePages(checked.parser->doc.string_buf.get(), 5 * size / 3);
    adviseLargePages(checked.parser->implementation->structural_indexes.get(), size * sizeof(std::uint32_t));
    element root;
    if (checked.parser->parse(body.constData(), size, false).get(root) != simdjson::SUCCESS || !root.is_object())
        return std::nullopt;
    try {
        if (const std::optional<element> data = lastOf(root, "data", element_type::OBJECT)) {
            if (const std::optional<element> products = lastOf(*data, "products", element_type::OBJECT)) {
                checked.created = lastOf(*products, "created", element_type::ARRAY);
                checked.updated = lastOf(*products, "updated", element_type::ARRAY);
            }
        }
        checked.createdCount = checkProducts(checked.created);
        checked.updatedCount = checkProducts(checked.updated);
        checked.remainder = JsonRead::serialize(remainderOf(root));
    } catch (const NotTaken &) {
        return std::nullopt;
    }
    return checked;
}

// Reads the object elements of a checked list, handing them over `batchSize` at a time; stops early
// when `hand` answers false.
template<typename Hand>
bool readProducts(std::optional<element> list, SyncSharedTexts &texts, qsizetype batchSize, Hand hand)
{
    if (!list)
        return true;
    QList<SyncProductDto> batch;
    for (const element item : arrayOf(*list)) {
        if (!item.is_object())
            continue;
        SyncProductDto decoded = product(item);
        texts.share(decoded);
        batch.append(std::move(decoded));
        if (batch.size() >= batchSize && !hand(std::exchange(batch, {})))
            return false;
    }
    return batch.isEmpty() || hand(std::move(batch));
}

} // namespace

namespace SyncCatalogFastReader {

std::optional<SyncCatalogStream> read(QByteArray &body)
{
    std::optional<Checked> checked = check(body);
    if (!checked)
        return std::nullopt;
    SyncCatalogStream stream;
    stream.remainder = std::move(checked->remainder);
    SyncSharedTexts texts;
    const auto into = [](QList<SyncProductDto> &list) {
        return [&list](QList<SyncProductDto> batch) {
            list = std::move(batch);
            return true;
        };
    };
    const qsizetype all = std::numeric_limits<qsizetype>::max();
    readProducts(checked->created, texts, all, into(stream.created));
    readProducts(checked->updated, texts, all, into(stream.updated));
    return stream;
}

std::optional<SyncCatalogStream> start(QByteArray &body)
{
    auto checked = std::make_shared<std::optional<Checked>>(check(body));
    if (!*checked)
        return std::nullopt;
    body = QByteArray(); // the parsed document holds its own copy of every text
    SyncCatalogStream stream;
    stream.remainder = std::move((*checked)->remainder);
    stream.feed = std::make_shared<SyncProductFeed>((*checked)->createdCount, (*checked)->updatedCount);
    QThreadPool::globalInstance()->start([checked, feed = stream.feed]() mutable {
        try {
            SyncSharedTexts texts;
            // Small enough for the writer to start soon, large enough to keep handing over cheap.
            constexpr qsizetype batchSize = 200;
            for (const bool updated : {false, true}) {
                const bool going = readProducts(updated ? (*checked)->updated : (*checked)->created, texts, batchSize,
                                                [&feed, updated](QList<SyncProductDto> products) {
                                                    SyncProductFeed::Batch batch{updated, std::move(products)};
                                                    while (!feed->tryPush(batch, std::chrono::milliseconds(200))) {
                                                        // Nobody else holds the feed: nothing will ever take it.
                                                        if (feed.use_count() == 1)
                                                            feed->abandon();
                                                    }
                                                    return !feed->abandoned();
                                                });
                if (!going)
                    break;
            }
            checked.reset(); // the parsed document goes before the writer is told
            feed->finish();
        } catch (...) {
            feed->fail(std::current_exception());
        }
    });
    return stream;
}

} // namespace SyncCatalogFastReader
