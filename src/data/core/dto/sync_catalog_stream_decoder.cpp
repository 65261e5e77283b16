#include "data/core/dto/sync_catalog_stream_decoder.h"

#include "data/core/dto/sync_catalog_fast_reader.h"
#include "data/core/dto/sync_shared_texts.h"

#include <array>
#include <string>

namespace {

enum class Container { none, object, array };

// Where the parser stands: the container opened at each depth and the key last read inside each object.
class Path
{
public:
    static constexpr int maxDepth = 5; // deeper levels never matter here

    void open(int depth, Container kind)
    {
        if (depth < maxDepth)
            m_kinds[static_cast<std::size_t>(depth)] = kind;
    }
    void setKey(int depth, const std::string &key)
    {
        if (depth < maxDepth)
            m_keys[static_cast<std::size_t>(depth)] = key;
    }
    bool is(int depth, Container kind) const { return m_kinds[static_cast<std::size_t>(depth)] == kind; }
    bool keyIs(int depth, const char *key) const { return m_keys[static_cast<std::size_t>(depth)] == key; }

    // Inside the object {"data": {"products": {...}}} at depth 2.
    bool inProducts() const
    {
        return is(0, Container::object) && keyIs(1, "data") && is(1, Container::object) && keyIs(2, "products")
            && is(2, Container::object);
    }

private:
    std::array<Container, maxDepth> m_kinds{};
    std::array<std::string, maxDepth> m_keys{};
};

} // namespace

// One streamed product list and the first product of it that did not read; the list's later
// products are then dropped unread, unless a repeated key starts the list again.
struct StreamedList
{
    QList<SyncProductDto> products;
    std::exception_ptr failure;

    void restart()
    {
        products.clear();
        failure = nullptr;
    }
};

SyncCatalogStream SyncCatalogStreamDecoder::decode(QByteArray body)
{
    if (std::optional<SyncCatalogStream> fast = SyncCatalogFastReader::read(body))
        return std::move(*fast);
    return decodeStreaming(std::move(body));
}

SyncCatalogStream SyncCatalogStreamDecoder::start(QByteArray body)
{
    if (std::optional<SyncCatalogStream> fast = SyncCatalogFastReader::start(body))
        return std::move(*fast);
    return decodeStreaming(std::move(body));
}

SyncCatalogStream SyncCatalogStreamDecoder::decodeStreaming(QByteArray body)
{
    StreamedList created;
    StreamedList updated;
    Path path;
    SyncSharedTexts texts;
    const auto callback = [&](int depth, Json::parse_event_t event, Json &parsed) -> bool {
        switch (event) {
        case Json::parse_event_t::object_start:
        case Json::parse_event_t::array_start:
            // Deeper values would overflow the stack when the rest is written out again.
            if (depth >= JsonRead::maxNesting)
                throw DecodingException(QStringLiteral("JSON nested deeper than %1 levels").arg(JsonRead::maxNesting));
            path.open(depth, event == Json::parse_event_t::object_start ? Container::object : Container::array);
            return true;
        case Json::parse_event_t::key: {
            const std::string &key = parsed.get_ref<const std::string &>();
            path.setKey(depth, key);
            // A repeated key replaces the earlier value, so it also replaces what was streamed from it.
            if (depth == 1 && key == "data") {
                created.restart();
                updated.restart();
            } else if (depth == 2 && key == "products" && path.is(0, Container::object) && path.keyIs(1, "data")) {
                created.restart();
                updated.restart();
            } else if (depth == 3 && path.inProducts()) {
                if (key == "created")
                    created.restart();
                else if (key == "updated")
                    updated.restart();
            }
            return true;
        }
        case Json::parse_event_t::object_end: {
            if (depth != 4 || !path.inProducts() || !path.is(3, Container::array))
                return true;
            StreamedList *target = path.keyIs(3, "created") ? &created
                : path.keyIs(3, "updated")                  ? &updated
                                                            : nullptr;
            if (!target)
                return true;
            if (!target->failure) {
                try {
                    SyncProductDto product = SyncProductDto::fromJson(parsed);
                    texts.share(product);
                    target->products.append(std::move(product));
                } catch (...) {
                    target->failure = std::current_exception();
                }
            }
            return false; // read: drop it from the tree
        }
        default:
            return true;
        }
    };

    Json remainder;
    try {
        remainder = Json::parse(body.constBegin(), body.constEnd(), callback);
    } catch (const Json::exception &error) {
        throw DecodingException(QStringLiteral("Malformed JSON: ") + QString::fromUtf8(error.what()));
    }
    body = QByteArray(); // the text can go before the rest is written out
    SyncCatalogStream stream;
    stream.remainder = JsonRead::serialize(remainder);
    stream.created = std::move(created.products);
    stream.updated = std::move(updated.products);
    // Created products are read before updated ones, so a failure among them comes first.
    stream.failure = created.failure ? created.failure : updated.failure;
    return stream;
}
