#include "bench/catalog_generator.h"
#include "data/core/dto/sync_catalog_fast_reader.h"
#include "data/core/dto/sync_catalog_stream_decoder.h"

#include <QFile>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>
#include <string>

// The fast reader against the streaming reader: every answer the fast one takes must read to the
// same rows, field by field, and the same rest of the answer for the envelope reader.
namespace {

void expectSameProducts(const QList<SyncProductDto> &fast, const QList<SyncProductDto> &streamed, const char *list)
{
    ASSERT_EQ(fast.size(), streamed.size()) << list;
    for (qsizetype i = 0; i < fast.size(); ++i) {
        const SyncProductDto &a = fast.at(i);
        const SyncProductDto &b = streamed.at(i);
        EXPECT_EQ(a.id, b.id) << list << " #" << i;
        EXPECT_EQ(a.categoryId, b.categoryId) << list << " #" << i;
        EXPECT_EQ(a.name, b.name) << list << " #" << i;
        EXPECT_EQ(a.description, b.description) << list << " #" << i;
        EXPECT_EQ(a.imageUrl, b.imageUrl) << list << " #" << i;
        EXPECT_EQ(a.hasVariants, b.hasVariants) << list << " #" << i;
        EXPECT_EQ(a.taxRatePercentage, b.taxRatePercentage) << list << " #" << i;
        ASSERT_EQ(a.variants.size(), b.variants.size()) << list << " #" << i;
        for (qsizetype v = 0; v < a.variants.size(); ++v) {
            const SyncVariantDto &x = a.variants.at(v);
            const SyncVariantDto &y = b.variants.at(v);
            EXPECT_EQ(x.id, y.id);
            EXPECT_EQ(x.name, y.name);
            EXPECT_EQ(x.isDefault, y.isDefault);
            EXPECT_EQ(x.sku, y.sku);
            EXPECT_EQ(x.barcode, y.barcode);
            EXPECT_EQ(x.imageUrl, y.imageUrl);
            EXPECT_EQ(x.price, y.price) << list << " #" << i << " variant " << v;
            EXPECT_EQ(x.prices, y.prices) << list << " #" << i << " variant " << v;
            EXPECT_EQ(x.toppings, y.toppings) << list << " #" << i << " variant " << v;
        }
    }
}

// Reads `body` with both readers; true when the fast reader took it.
bool compareReaders(const QByteArray &body)
{
    QByteArray fastBody = body;
    const std::optional<SyncCatalogStream> fast = SyncCatalogFastReader::read(fastBody);
    if (!fast)
        return false;
    const SyncCatalogStream streamed = SyncCatalogStreamDecoder::decodeStreaming(body);
    EXPECT_FALSE(streamed.failure) << "the fast reader took an answer the streaming reader refuses";
    expectSameProducts(fast->created, streamed.created, "created");
    expectSameProducts(fast->updated, streamed.updated, "updated");
    EXPECT_EQ(fast->remainder, streamed.remainder);
    EXPECT_FALSE(fast->failure);
    return true;
}

QByteArray recorded(const char *name)
{
    QFile file(QStringLiteral(VANTRO_ANSWERS_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "cannot open " << name;
    return file.readAll();
}

TEST(SyncReaderDiffTest, GeneratedAndDemoAnswersReadTheSame)
{
    const QByteArray generated = generateSyncAnswer(generateCatalog(CatalogRecipe{20240501, 3000}));
    EXPECT_TRUE(compareReaders(generated));
    for (const char *name : {"sync_catalog_full.json", "sync_catalog_changes.json"}) {
        const QByteArray answer = recorded(name);
        ASSERT_FALSE(answer.isEmpty()) << name;
        EXPECT_TRUE(compareReaders(answer)) << name;
    }
}

// Products handed over through the feed while they are read arrive all, in order, created first.
TEST(SyncReaderDiffTest, TheFeedHandsOverWhatTheStreamingReaderReads)
{
    const QByteArray generated = generateSyncAnswer(generateCatalog(CatalogRecipe{20240501, 1500}));
    QByteArray body = generated;
    std::optional<SyncCatalogStream> started = SyncCatalogFastReader::start(body);
    ASSERT_TRUE(started && started->feed);
    EXPECT_TRUE(body.isEmpty());
    const SyncCatalogStream streamed = SyncCatalogStreamDecoder::decodeStreaming(generated);
    EXPECT_EQ(started->feed->createdCount(), streamed.created.size());
    EXPECT_EQ(started->remainder, streamed.remainder);
    QList<SyncProductDto> created;
    QList<SyncProductDto> updated;
    while (std::optional<SyncProductFeed::Batch> batch = started->feed->next()) {
        EXPECT_TRUE(!batch->updated || created.size() == streamed.created.size());
        (batch->updated ? updated : created).append(batch->products);
    }
    expectSameProducts(created, streamed.created, "created");
    expectSameProducts(updated, streamed.updated, "updated");

    // A writer that gives up stops the reader; nothing waits on it.
    QByteArray again = generated;
    std::optional<SyncCatalogStream> abandoned = SyncCatalogFastReader::start(again);
    ASSERT_TRUE(abandoned && abandoned->feed);
    abandoned->feed->abandon();
}

// A reader far ahead of the writer waits at the bound instead of holding the whole answer decoded,
// goes on as the writer takes batches, and is let go when the writer gives up.
TEST(SyncReaderDiffTest, AReaderAheadOfTheWriterWaitsAndIsLetGoWhenTheWriterGivesUp)
{
    using namespace std::chrono_literals;
    SyncProductFeed feed(20, 0);
    std::atomic<std::size_t> pushed{0};
    auto reader = std::async(std::launch::async, [&] {
        for (int i = 0; i < 20; ++i) {
            feed.push({false, {}});
            ++pushed;
        }
    });
    const auto reaches = [&](std::size_t count) {
        for (const auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;) {
            if (pushed.load() >= count)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    };
    ASSERT_TRUE(reaches(SyncProductFeed::maxQueued));
    EXPECT_EQ(reader.wait_for(200ms), std::future_status::timeout);
    EXPECT_EQ(pushed.load(), SyncProductFeed::maxQueued);

    ASSERT_TRUE(feed.next());
    EXPECT_TRUE(reaches(SyncProductFeed::maxQueued + 1));
    feed.abandon();
    EXPECT_EQ(reader.wait_for(10s), std::future_status::ready);
}

// An answer dropped before anyone read its products (the sign-in screen went away) must not keep its
// reader waiting for room, holding a pool thread and the parsed answer.
TEST(SyncReaderDiffTest, AFeedDroppedUnreadLetsItsReaderGo)
{
    QByteArray body = generateSyncAnswer(generateCatalog(CatalogRecipe{20240501, 4000}));
    {
        std::optional<SyncCatalogStream> started = SyncCatalogFastReader::start(body);
        ASSERT_TRUE(started && started->feed);
        ASSERT_GT(started->feed->createdCount(), qsizetype(SyncProductFeed::maxQueued) * 200);
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
}

// Lenient values, odd shapes and repeated keys the fast reader must read exactly as the streaming one.
TEST(SyncReaderDiffTest, LenientValuesAndOddShapesReadTheSame)
{
    const char *products[] = {
        // Numbers and texts in each other's place.
        R"({"id":"12","categoryId":41.9,"taxRatePercentage":"16","imageUrl":null,"hasVariants":null})",
        R"({"id":" 7 ","categoryId":"x","taxRatePercentage":true,"name":"plain","description":[1]})",
        R"({"id":-0,"categoryId":-7.9,"taxRatePercentage":-0.0})",
        R"({"id":99999999999,"categoryId":1e300,"taxRatePercentage":"1e3"})",
        R"({"id":18446744073709551615,"categoryId":-99999999999,"taxRatePercentage":12})",
        R"({"id":{"a":1},"categoryId":[2],"taxRatePercentage":{"x":1}})",
        // Prices: the text form of whatever is there.
        R"({"id":1,"variants":[{"price":2.5},{"price":10},{"price":10.0},{"price":1e2},{"price":-0},{"price":true},
            {"price":null},{},{"price":""},{"price":[1,"a",null]},{"price":{"b":1,"a":2,"b":3}},{"price":0.1},
            {"price":1.7976931348623157e308},{"price":5e-324},{"price":-12.50}]})",
        // Codes trimmed, blank and non-strings dropped; localized texts with unknown and null keys.
        R"({"id":2,"name":{"ar":"\u0642\u0647\u0648\u0629","en":null,"fr":5},"description":{"en":"tab\there"},
            "variants":[{"id":"21","sku":"  SKU-1 ","barcode":"   ","imageUrl":5,"isDefault":true,"name":{}},
            {"sku":"\u00a0x\u00a0","barcode":"\n\t"}]})",
        // Channel prices and toppings with missing and null keys, non-object elements skipped.
        R"({"id":3,"variants":[{"prices":[{"channelId":2,"slug":"delivery","price":"3.10","available":true},7,null,
            {"channelId":null,"slug":null,"price":null,"available":null},{}],
            "toppings":[{"id":"4","name":{"en":"Cheese"},"price":0.5,"maxQuantity":"3"},"x",{"maxQuantity":0},
            {"maxQuantity":-2,"imageUrl":" a "},{"maxQuantity":2.9},{"maxQuantity":"x"}]}]})",
        // Lists that are no lists.
        R"({"id":4,"variants":"none"})",
        R"({"id":5,"variants":[{"prices":{"channelId":1},"toppings":"none"}]})",
        // Repeated keys: the last value counts.
        R"({"id":1,"id":2,"name":{"en":"A","en":"B"},"variants":[{"id":1}],"variants":[{"id":2},{"id":3}]})",
        // Unknown keys with any content.
        R"({"id":6,"extra":{"deep":[[[{"x":null}]]],"n":-1.5e-7},"variants":[{"id":1,"more":[true,false]}]})",
    };
    for (const char *product : products) {
        const std::string body = std::string(R"({"success":true,"message":"OK","data":{"products":{"created":[)")
            + product + R"(],"updated":[)" + product + R"(,3,null]}}})";
        EXPECT_TRUE(compareReaders(QByteArray::fromStdString(body))) << product;
    }

    const char *answers[] = {
        // Repeated envelope keys replace what came before them.
        R"({"success":true,"data":{"products":{"created":[{"id":1}],"created":[{"id":2},{"id":3}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1}]},"products":{"updated":[{"id":5}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1}]}},"data":{"syncCompletedAt":"x"}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1}]}},"data":[1]})",
        // No data object, or products that are no object: nothing is streamed.
        R"({"success":false,"message":"Closed","data":[{"products":{"created":[{"id":1}]}}]})",
        R"({"success":true,"data":{"products":[{"created":[{"id":1}]}]}})",
        R"({"success":true,"products":{"created":[{"id":1}]}})",
        // Everything around the products is kept for the envelope reader, numbers included.
        R"({"success":true,"data":{"syncCompletedAt":"c","activeBranchId":-3,"miscItemProductId":"17",
            "taxRatePercentage":1.50,"categories":{"created":[{"id":1,"name":{"ar":"\u0634"}}],"deleted":[4]},
            "favorites":{"productIds":[5,"6",7.9,"x"]},"products":{"deleted":[9]}},
            "meta":{"update":{"latestVersion":"9.0.0","n":[1e2,-0,0.5]}}})",
        R"(  {"success":true,"data":{}}  )",
    };
    for (const char *answer : answers)
        EXPECT_TRUE(compareReaders(QByteArray(answer))) << answer;
}

// What the fast reader leaves alone: the streaming reader then decides, so the outcome is its own.
TEST(SyncReaderDiffTest, AnswersItDoesNotReadExactlyAreLeftToTheStreamingReader)
{
    const char *answers[] = {
        // Values of the wrong type inside a product.
        R"({"success":true,"data":{"products":{"created":[{"id":1,"imageUrl":5}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1,"hasVariants":"yes"}]}}})",
        R"({"success":true,"data":{"products":{"updated":[{"id":1,"variants":[{"isDefault":1}]}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1,"variants":[{"prices":[{"price":2.5}]}]}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1,"variants":[{"prices":[{"channelId":"1"}]}]}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1,"variants":[{"prices":[{"channelId":3000000000}]}]}]}}})",
        R"({"success":true,"data":{"products":{"created":[{"id":1,"name":{"ar":1}}]}}})",
        // A wrong value replaced by a later one of the same key: the streaming reader reads it.
        R"({"success":true,"data":{"products":{"created":[{"id":1,"imageUrl":5,"imageUrl":"a"}]}}})",
        // Malformed or unusual text, also where nothing is read.
        R"({"success":true,"data":{"products":{"created":[{"id":1})",
        R"({"success":true,"data":{"extra":[1 2]}})",
        R"({"success":true,"data":{"extra":tru}})",
        "\xEF\xBB\xBF{\"success\":true}",
        R"({"success":true,"data":{"n":1e400}})",
        R"({"success":true,"data":{"n":18446744073709551616}})",
        R"({"success":true,"data":{"s":"\udc00"}})",
        "[1]",
        "",
    };
    for (const char *answer : answers) {
        QByteArray body(answer);
        EXPECT_FALSE(SyncCatalogFastReader::read(body)) << answer;
    }

    std::string deep = R"({"success":true,"data":{"x":)";
    for (int i = 0; i < 100; ++i)
        deep += "[";
    for (int i = 0; i < 100; ++i)
        deep += "]";
    deep += "}}";
    QByteArray deepBody = QByteArray::fromStdString(deep);
    EXPECT_FALSE(SyncCatalogFastReader::read(deepBody));
}

} // namespace
