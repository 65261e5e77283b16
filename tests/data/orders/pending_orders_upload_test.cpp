/*
 * Takes queued orders from enqueueing to upload and checks what each kind of answer does to them.
 * A test seeds the queue, scripts the bulk endpoint, runs syncPendingOrders, then compares the
 * keys sent with the rows left in the table. An accepted order is deleted, a refused one stays in
 * its own state, and an outage ends the run with the remaining rows waiting. The idempotency key
 * links all of this: it is fixed when the order is queued and goes out again with later uploads.
 * The last test follows the same changes through the audit log.
 */
#include "support/audit_lines.h"
#include "support/api_test_env.h"
#include "support/print_qstring.h"

#include "core/logging/audit_trail.h"
#include "core/logging/log_handler.h"
#include "data/core/database/app_database.h"
#include "data/core/dto/place_order_request_json.h"
#include "data/datasources/api_orders_remote_data_source.h"
#include "data/datasources/sqlite_order_invoices_local_data_source.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "data/models/pending_order_model.h"
#include "data/repositories/orders_repository_impl.h"
#include "support/temp_dir.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <random>

using test::ApiTestEnv;
using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

const QByteArray queueBulkPath = "/api/v1/orders/bulk";

// What a stored row looks like after a run.
struct StoredRow
{
    // The defaults describe a row as seed writes it, so StoredRow{} in an expectation means that
    // the run did not touch that row.
    int attempts = 0;
    std::optional<QString> lastError;
    QString state = QStringLiteral("queued");

    // Compares the three fields together, so a check of whole rows also catches a wrong state or a
    // leftover error.
    friend bool operator==(const StoredRow &, const StoredRow &) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. A missing
// error prints as null, which keeps it apart from an empty one.
void PrintTo(const StoredRow &row, std::ostream *out)
{
    *out << "{attempts " << row.attempts << ", " << (row.lastError ? row.lastError->toStdString() : "null") << ", "
         << row.state.toStdString() << "}";
}

// The payment has no amount, so a test can tell an amount filled in by the repository from one set
// by the caller.
PlaceOrderRequest order(double total)
{
    PlaceOrderRequest request;
    request.channelId = 2;
    request.subtotal = total;
    request.total = total;
    request.payment = PlaceOrderPaymentRequest{QStringLiteral("Cash"), 1, std::nullopt};
    PlaceOrderItemRequest item;
    item.productId = 5;
    item.productName = QStringLiteral("Tea");
    item.quantity = 1;
    request.items.append(item);
    return request;
}

QString rowId(int index)
{
    // Pads to three digits, so 7 becomes row-007 and sorting the ids as text gives the numeric
    // order. That holds for indexes up to 999.
    return QStringLiteral("row-%1").arg(index, 3, 10, QLatin1Char('0'));
}

QByteArray resultsBody(const Json &results)
{
    Json data = Json::object();
    data["results"] = results;
    return ApiTestEnv::envelope(JsonRead::serialize(data));
}

// Holds no order, which is enough for an upload: the queued row can be deleted on success alone,
// whereas a live order has to return one.
Json accepted()
{
    return Json::parse(R"({"success":true,"status":201})");
}

Json refused(int status, std::optional<QString> message = std::nullopt)
{
    Json result = Json::object();
    result["success"] = false;
    result["status"] = status;
    // Without a message the key is left out altogether, and the stored error is then expected to
    // be built from the status, as in "HTTP 422".
    if (message)
        result["message"] = JsonRead::fromString(*message);
    return result;
}

// Bundles a scripted backend with a real database and the repository under test. The repository
// shares its store and its invoice source with the fixture, so tests can prepare rows and look at
// them without going through the repository.
struct QueueFixture
{
    // Passing false makes the environment's network probes fail, which stands for a device without
    // a network. The constructor body may use the database because the members are all built
    // before it runs.
    explicit QueueFixture(bool probesReachable = true)
        : env(ApiClientProvider::defaultTransferTimeout, probesReachable)
    {
        // Every queue write commits on its own; skipping the disk flush keeps hundreds of them quick.
        test::await(database.run([](SQLite::Database &db) { db.exec("PRAGMA synchronous = OFF"); }));
    }

    // Answers every bulk call with `answer(order element, position in the call, call number)`.
    void answerEach(std::function<Json(const Json &, int, int)> answer)
    {
        // The answer holds one result per order in the order received, which is what the upload
        // needs to pair results with rows. The lambda keeps the fixture's address, so the fixture
        // must not move.
        env.backend.setFallback([this, answer](const HttpFixtureServer::Request &request) {
            if (request.path() != queueBulkPath)
                return Response::json(404, "{}");
            const Json orders = JsonRead::parse(request.body).at("orders");
            Json results = Json::array();
            int position = 0;
            for (const Json &element : orders)
                results.push_back(answer(element, position++, bulkCalls));
            // Raised after the loop, so the elements of one call see the same number and the first
            // call is number 0.
            ++bulkCalls;
            return Response::json(200, resultsBody(results));
        });
    }

    // Rows queued a second apart, oldest first by time, written in a shuffled order.
    void seed(int count)
    {
        QList<int> indexes;
        for (int i = 0; i < count; ++i)
            indexes.append(i);
        // The fixed seed makes the shuffle repeatable. Since rows are not inserted in time order,
        // an upload that followed insertion order would show up as wrong keys.
        std::shuffle(indexes.begin(), indexes.end(), std::mt19937(7));
        const QDateTime start = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.000Z"), Qt::ISODateWithMs);
        for (int i : indexes) {
            // Id and key are the same text, so the keys sent can be compared directly with row
            // ids. The total is 1 plus the index, which ties a request to its row.
            test::await(store->upsert(PendingOrderEntity{.id = rowId(i),
                                                         .idempotencyKey = rowId(i),
                                                         .request = order(1.0 + i),
                                                         .createdAt = start.addSecs(i),
                                                         .attempts = 0,
                                                         .lastError = std::nullopt}));
        }
    }

    // The idempotency keys of each bulk call, in the order sent.
    QList<QStringList> sentKeys() const
    {
        QList<QStringList> calls;
        for (const auto &request : env.backend.requestsTo(queueBulkPath)) {
            QStringList keys;
            const Json body = JsonRead::parse(request.body);
            for (const Json &element : body.at("orders"))
                keys.append(JsonRead::stringValue(element.at("idempotency_key"), "idempotency_key"));
            calls.append(keys);
        }
        return calls;
    }

    // Reads the table directly, including the state column, and so also shows rows that an upload
    // would skip. A row missing from the map has been deleted.
    std::map<QString, StoredRow> rows()
    {
        return test::await(database.run([](SQLite::Database &db) {
            SQLite::Statement query(db, "SELECT id, attempts, last_error, state FROM pending_orders");
            std::map<QString, StoredRow> out;
            while (query.executeStep()) {
                StoredRow row{query.getColumn(1).getInt(), std::nullopt, QString::fromStdString(query.getColumn(3).getString())};
                // NULL stays a missing error instead of turning into empty text.
                if (!query.getColumn(2).isNull())
                    row.lastError = QString::fromStdString(query.getColumn(2).getString());
                out[QString::fromStdString(query.getColumn(0).getString())] = row;
            }
            return out;
        }));
    }

    ApiTestEnv env;
    TestTempDir dir;
    AppDatabase database{dir.path()};
    std::shared_ptr<SqlitePendingOrdersLocalDataSource> store =
        std::make_shared<SqlitePendingOrdersLocalDataSource>(database);
    std::shared_ptr<SqliteOrderInvoicesLocalDataSource> invoices =
        std::make_shared<SqliteOrderInvoicesLocalDataSource>(database);
    // The connection check answers yes throughout; being offline is produced in the HTTP layer
    // instead.
    OrdersRepositoryImpl repository{std::make_shared<ApiOrdersRemoteDataSource>(env.provider->ordersApi()), store,
                                    invoices, [] { return true; }};
    int bulkCalls = 0;
};

QStringList idRange(int from, int to)
{
    // The upper end is left out: idRange(0, 100) runs from row-000 to row-099.
    QStringList ids;
    for (int i = from; i < to; ++i)
        ids.append(rowId(i));
    return ids;
}

TEST(PendingOrdersQueueTest, QueuesTheRequestUnderAKeyOfItsOwnWithAmountAndTime)
{
    QueueFixture f;
    PlaceOrderRequest paid = order(7.5);
    paid.payment->amount = 10.0;
    PlaceOrderRequest unpaid = order(3.0);
    unpaid.payment.reset();

    // The window is a millisecond wider on both sides, which leaves room for rounding in the
    // stored times.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    test::await(f.repository.enqueueOfflineOrder(true, order(12.0)));
    test::await(f.repository.enqueueOfflineOrder(false, paid));
    test::await(f.repository.enqueueOfflineOrder(true, unpaid));
    const QDateTime after = QDateTime::currentDateTimeUtc().addMSecs(1);
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 3);

    const QList<PendingOrderRow> rows = test::await(f.store->getAll());
    ASSERT_EQ(rows.size(), 3);
    // Describes a random UUID: the 4 is its version digit, and the digit from 8, 9, a or b marks
    // the variant.
    const QRegularExpression uuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QStringList ids;
    for (const PendingOrderRow &row : rows) {
        ASSERT_TRUE(row.order.has_value()) << row.readError.toStdString();
        const PendingOrderEntity &queued = *row.order;
        EXPECT_TRUE(uuid.match(queued.id).hasMatch()) << queued.id.toStdString();
        // One value serves as both id and key when the caller passes no key.
        EXPECT_EQ(queued.idempotencyKey, queued.id);
        EXPECT_EQ(queued.attempts, 0);
        EXPECT_EQ(queued.lastError, std::nullopt);
        EXPECT_GE(queued.createdAt, before);
        EXPECT_LE(queued.createdAt, after);
        ASSERT_TRUE(queued.request.placedAt.has_value());
        const QDateTime placedAt = QDateTime::fromString(*queued.request.placedAt, Qt::ISODateWithMs);
        EXPECT_TRUE(queued.request.placedAt->endsWith(QLatin1Char('Z')));
        EXPECT_GE(placedAt, before);
        EXPECT_LE(placedAt, after);
        ids.append(queued.id);
    }
    // If two orders had been given the same id, removing duplicates would leave fewer than three.
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);

    // A missing amount is taken from the total, 12.0, while the 10.0 set by the caller stays
    // although that order's total is 7.5. The order without a payment gets none.
    EXPECT_EQ(rows[0].order->request.payment->amount, 12.0);
    EXPECT_TRUE(rows[0].order->request.placedOffline);
    EXPECT_EQ(rows[1].order->request.payment->amount, 10.0);
    EXPECT_FALSE(rows[1].order->request.placedOffline);
    EXPECT_FALSE(rows[2].order->request.payment.has_value());

    // The stored request is the plain order form: the key lives in its own column only.
    const auto stored = test::await(f.database.run([](SQLite::Database &db) {
        SQLite::Statement query(db, "SELECT request_json, created_at FROM pending_orders");
        QStringList out;
        while (query.executeStep()) {
            out.append(QString::fromStdString(query.getColumn(0).getString()));
            out.append(QString::fromStdString(query.getColumn(1).getString()));
        }
        return out;
    }));
    // Three rows with two columns each: even positions hold the request, odd ones the creation
    // time.
    ASSERT_EQ(stored.size(), 6);
    for (int i = 0; i < stored.size(); i += 2) {
        const Json request = JsonRead::parse(stored[i].toUtf8());
        EXPECT_FALSE(request.contains("idempotency_key"));
        // Json keeps keys in the order they were written, so the first key says something about
        // the stored form.
        EXPECT_EQ(request.begin().key(), "channel_id");
        EXPECT_TRUE(request.contains("placed_at"));
        // The fixed width and the closing Z matter because the queue is sorted by this text: times
        // of equal length in one zone sort the same as text and as time.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"))
                        .match(stored[i + 1])
                        .hasMatch())
            << stored[i + 1].toStdString();
    }
}

TEST(PendingOrdersQueueTest, AQueuedCopyOfAFailedLiveAttemptKeepsThatAttemptsKey)
{
    QueueFixture f;
    // A 503 does not tell whether the order was taken. Queueing it under the same key lets the
    // backend recognise the second copy as the same order.
    f.env.backend.on("POST", queueBulkPath, Response::json(503, ""));
    EXPECT_THROW(test::await(f.repository.placeLiveOrder(order(6.0), QStringLiteral("live-key"))), RemoteApiException);
    test::await(f.repository.enqueueOfflineOrder(false, order(6.0), QStringLiteral("live-key")));
    test::await(f.repository.enqueueOfflineOrder(false, order(7.0), QString())); // empty: a key of its own

    const QList<PendingOrderRow> rows = test::await(f.store->getAll());
    ASSERT_EQ(rows.size(), 2);
    // The key passed in becomes the id of the row as well.
    EXPECT_EQ(rows[0].order->id, QStringLiteral("live-key"));
    EXPECT_EQ(rows[0].order->idempotencyKey, QStringLiteral("live-key"));
    EXPECT_EQ(rows[1].order->idempotencyKey.size(), 36);

    // The backend is still down; what matters is the key the upload uses.
    test::await(f.repository.syncPendingOrders());
    const QList<QStringList> calls = f.sentKeys();
    // The first call is the failed live attempt; the second is the upload, which takes both queued
    // orders in one batch.
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], QStringList{QStringLiteral("live-key")});
    EXPECT_EQ(calls[1], (QStringList{QStringLiteral("live-key"), rows[1].order->idempotencyKey}));
}

TEST(PendingOrdersUploadTest, SendsBatchesOfAHundredOldestFirstAndEmptiesTheQueue)
{
    QueueFixture f;
    // 250 orders need three calls: 100, 100 and the last 50.
    f.seed(250);
    // The other results carry no order, and their rows have to go all the same.
    f.answerEach([](const Json &element, int, int) {
        Json result = accepted();
        // One order comes back with an e-invoice worth keeping for reprints.
        if (element.at("idempotency_key") == "row-042")
            result["order"] = Json::parse(R"({"id":"srv-42","eInvoice":{"qrCode":"QR-42","status":"submitted"}})");
        return result;
    });

    test::await(f.repository.syncPendingOrders());

    const QList<QStringList> calls = f.sentKeys();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], idRange(0, 100));
    EXPECT_EQ(calls[1], idRange(100, 200));
    EXPECT_EQ(calls[2], idRange(200, 250));
    EXPECT_TRUE(f.rows().empty());
    // The count comes from the repository, the check before it from the table; both must agree
    // that nothing is left.
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 0);
    EXPECT_EQ(test::await(f.repository.findOrderInvoice(QStringLiteral("srv-42"))),
              (EInvoiceEntity{QStringLiteral("QR-42"), QStringLiteral("submitted"), false}));

    // The elements are the queued requests with their key first.
    const Json first = JsonRead::parse(f.env.backend.requestsTo(queueBulkPath).at(0).body).at("orders").at(0);
    // The key is written ahead of the fields of the stored request, which themselves begin with
    // channel_id.
    EXPECT_EQ(first.begin().key(), "idempotency_key");
    // The oldest row has index 0, so its total is 1.0 + 0.
    EXPECT_EQ(first.at("total"), 1.0);
}

TEST(PendingOrdersUploadTest, ResultsPairWithRowsByPositionOnly)
{
    // Rows 0, 1, 2 in one batch; each answer settles only what it pairs with certainty.
    const struct
    {
        const char *name;
        const char *results;
        std::map<QString, StoredRow> left;
    } cases[] = {
        // A malformed element keeps its place as a failed result with status 0: that order was not
        // taken and waits for the next run under its key, the others are settled.
        {"malformed first element", R"([null,{"success":true,"status":201},{"success":true,"status":201}])",
         {{rowId(0), StoredRow{1, QStringLiteral("HTTP 0")}}}},
        {"malformed middle element", R"([{"success":true,"status":201},"oops",{"success":true,"status":201}])",
         {{rowId(1), StoredRow{1, QStringLiteral("HTTP 0")}}}},
        // Too few or too many results: which one is missing cannot be told, so nothing is deleted.
        {"short answer", R"([{"success":true,"status":201},{"success":true,"status":201}])",
         {{rowId(0), StoredRow{1, QStringLiteral("The answer held 2 results for 3 orders")}},
          {rowId(1), StoredRow{1, QStringLiteral("The answer held 2 results for 3 orders")}},
          {rowId(2), StoredRow{1, QStringLiteral("The answer held 2 results for 3 orders")}}}},
        {"long answer", R"([{"success":true,"status":201},{"success":true,"status":201},{"success":true,"status":201},{"success":true,"status":201}])",
         {{rowId(0), StoredRow{1, QStringLiteral("The answer held 4 results for 3 orders")}},
          {rowId(1), StoredRow{1, QStringLiteral("The answer held 4 results for 3 orders")}},
          {rowId(2), StoredRow{1, QStringLiteral("The answer held 4 results for 3 orders")}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueueFixture f;
        f.seed(3);
        const Json results = Json::parse(c.results);
        // Sends the scripted list whatever the request holds, which is how the number of results
        // can differ from the three orders sent.
        f.env.backend.setFallback(
            [&results](const HttpFixtureServer::Request &) { return Response::json(200, resultsBody(results)); });

        test::await(f.repository.syncPendingOrders());

        // Comparing the whole map also confirms that the rows left are still in the queued state
        // and will be tried again.
        EXPECT_EQ(f.rows(), c.left);
    }
}

TEST(PendingOrdersUploadTest, ARefusedOrderIsSetAsideAndOnlyOutageStatusesStopTheRun)
{
    const QString queued = QStringLiteral("queued");
    const QString refusedState = QStringLiteral("refused");
    // Here stops says whether the run ends at this order, and state says whether the order itself
    // may be sent again. The two are separate: status 0 neither ends the run nor sets the order
    // aside.
    const struct
    {
        int status;
        std::optional<QString> message;
        bool stops;
        QString lastError;
        QString state;
    } cases[] = {
        {422, std::nullopt, false, QStringLiteral("HTTP 422"), refusedState},
        {409, QStringLiteral("Duplicate order"), false, QStringLiteral("Duplicate order"), refusedState},
        {404, std::nullopt, false, QStringLiteral("HTTP 404"), refusedState},
        // A failure without a status says nothing definite: the order waits, the others still go.
        {0, std::nullopt, false, QStringLiteral("HTTP 0"), queued},
        {401, std::nullopt, true, QStringLiteral("HTTP 401"), queued},
        {403, QStringLiteral("Forbidden"), true, QStringLiteral("Forbidden"), queued},
        {408, std::nullopt, true, QStringLiteral("HTTP 408"), queued},
        {429, std::nullopt, true, QStringLiteral("HTTP 429"), queued},
        {500, std::nullopt, true, QStringLiteral("HTTP 500"), queued},
        {503, QStringLiteral("Down for maintenance"), true, QStringLiteral("Down for maintenance"), queued},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        QueueFixture f;
        // One order more than a batch holds, so a second call shows that the run went on after the
        // refusal.
        f.seed(101);
        // Only the second order of the first call is refused. Row 0 is answered before it and is
        // deleted in every case.
        f.answerEach([&c](const Json &, int position, int call) {
            return call == 0 && position == 1 ? refused(c.status, c.message) : accepted();
        });

        test::await(f.repository.syncPendingOrders());

        // Rows 2 to 99 were answered as accepted in the same call, but a stopping status at
        // position 1 ends the run before those results are applied. They keep their key and go out
        // again.
        std::map<QString, StoredRow> expected{{rowId(1), StoredRow{1, c.lastError, c.state}}};
        if (c.stops) {
            // Everything after the refused order, in this batch and the next, is left as it was.
            for (int i = 2; i < 101; ++i)
                expected[rowId(i)] = StoredRow{};
        }
        EXPECT_EQ(f.rows(), expected);
        // A run that stops makes one call; one that goes on makes a second for the single row of
        // the next batch.
        EXPECT_EQ(f.sentKeys().size(), c.stops ? 1 : 2);
        // A refused order is not sent again by the next run; one that waits is.
        test::await(f.repository.syncPendingOrders());
        // After a stop, rows 1 to 100 remain and fit in one batch, so 1 call becomes 2. With
        // status 0 the waiting row adds a third call to the first two. A refused order adds none,
        // so the count stays at 2.
        EXPECT_EQ(f.sentKeys().size(), c.stops ? 2 : (c.state == refusedState ? 2 : 3));
    }
}

TEST(PendingOrdersUploadTest, ABatchRefusedAsAWholeGoesAgainInHalvesOthersStopTheRun)
{
    const QByteArray envelopeRefusal = R"({"success":false,"message":"Branch closed"})";
    // Splitting makes sense where the answer rejects the content of the batch, as a single order
    // may be to blame. An outage, a missing login or an answer that cannot be read would hit
    // smaller batches as well.
    const struct
    {
        const char *name;
        Response answer;
        bool halves;
        QString lastError; // empty: only checked to be present
    } cases[] = {
        {"409 with message", Response::json(409, R"({"message":"Already placed"})"), true, {}},
        {"422 without message", Response::json(422, ""), true, {}},
        {"refused envelope", Response::json(200, envelopeRefusal), true, {}},
        {"503", Response::json(503, R"({"message":"Maintenance"})"), false, QStringLiteral("Maintenance")},
        {"401", Response::json(401, ""), false, QStringLiteral("HTTP 401")},
        {"unreadable answer", Response::json(200, ApiTestEnv::envelope(R"({"results":"none"})")), false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QueueFixture f;
        // Makes a batch of 100 and one of 50, so the table shows whether the second one was
        // reached.
        f.seed(150);
        int calls = 0;
        f.env.backend.setFallback([&](const HttpFixtureServer::Request &request) {
            // The first call gets the scripted failure and the later ones are accepted in full, so
            // what follows the failure depends on the upload alone.
            if (calls++ == 0)
                return c.answer;
            Json results = Json::array();
            for (std::size_t i = 0; i < JsonRead::parse(request.body).at("orders").size(); ++i)
                results.push_back(accepted());
            return Response::json(200, resultsBody(results));
        });

        test::await(f.repository.syncPendingOrders());

        const std::map<QString, StoredRow> rows = f.rows();
        const QList<QStringList> sent = f.sentKeys();
        if (c.halves) {
            // The good orders of the refused batch pass in halves; the next batch follows.
            EXPECT_EQ(sent, (QList<QStringList>{idRange(0, 100), idRange(0, 50), idRange(50, 100), idRange(100, 150)}));
            EXPECT_TRUE(rows.empty());
            continue;
        }
        // Fatal, since the next line reads the first call.
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0], idRange(0, 100));
        ASSERT_EQ(rows.size(), 150u);
        // The failure concerned the whole call, so each of its 100 orders gets one attempt and the
        // error. The 50 that were not sent stay untouched.
        for (int i = 0; i < 100; ++i) {
            const StoredRow &row = rows.at(rowId(i));
            EXPECT_EQ(row.attempts, 1);
            ASSERT_TRUE(row.lastError.has_value());
            // The wording for an unreadable answer is not fixed here; the error just has to name
            // the field that could not be read.
            if (!c.lastError.isEmpty())
                EXPECT_EQ(*row.lastError, c.lastError);
            else
                EXPECT_TRUE(row.lastError->contains(QStringLiteral("results"))) << row.lastError->toStdString();
        }
        for (int i = 100; i < 150; ++i)
            EXPECT_EQ(rows.at(rowId(i)), StoredRow{});
    }
}

TEST(PendingOrdersUploadTest, OneBadOrderInABatchRefusedAsAWholeIsSetAsideAloneAndTheOthersPass)
{
    QueueFixture f;
    // The bad order is in the first batch of 100, which leaves a second batch to check that the
    // run goes on.
    f.seed(150);
    const QString bad = rowId(7);
    f.env.backend.setFallback([&](const HttpFixtureServer::Request &request) {
        Json results = Json::array();
        const Json body = JsonRead::parse(request.body);
        for (const Json &element : body.at("orders")) {
            // One bad order fails the whole request, and the results gathered so far are dropped.
            // The upload can only find the culprit by sending smaller groups: 100 orders, then 50,
            // and so on down to row-007 alone.
            if (JsonRead::stringValue(element.at("idempotency_key"), "idempotency_key") == bad)
                return Response::json(422, R"({"message":"Unknown product"})");
            results.push_back(accepted());
        }
        return Response::json(200, resultsBody(results));
    });

    test::await(f.repository.syncPendingOrders());

    // One attempt is counted, although the order was part of several refused calls. The larger
    // groups do not count against it, just the call in which it stood alone.
    EXPECT_EQ(f.rows(), (std::map<QString, StoredRow>{{bad, StoredRow{1, QStringLiteral("Unknown product"), QStringLiteral("refused")}}}));
    // The next batch goes out after the splitting has ended, so it is the last call.
    EXPECT_EQ(f.sentKeys().constLast(), idRange(100, 150));
}

TEST(PendingOrdersUploadTest, OrdersInFlightOrRefusedAreNotUploaded)
{
    QueueFixture f;
    f.seed(3);
    // The states are set through the store, without a live attempt or a refusal, so just row 1 is
    // left in the queued state.
    test::await(f.store->setState(rowId(0), PendingOrderState::inFlight, std::nullopt));
    test::await(f.store->setState(rowId(2), PendingOrderState::refused, QStringLiteral("Unknown product")));
    f.answerEach([](const Json &, int, int) { return accepted(); });

    test::await(f.repository.syncPendingOrders());

    EXPECT_EQ(f.sentKeys(), QList<QStringList>{QStringList{rowId(1)}});
    // The refused one still counts as waiting (for someone to look at it); the one in flight does not.
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 1);
    // Skipped rows are kept, not cleaned up: both are still in the table after the run.
    EXPECT_EQ(f.rows().size(), 2u);
}

// After a re-registration to another branch, or another company's user signing in, the old rows are
// not posted under the new session: they wait (uncounted) for a session of their own company and branch.
TEST(PendingOrdersUploadTest, OnlyRowsOfTheSessionsCompanyAndBranchAreUploaded)
{
    QueueFixture f;
    PendingOrderOwner session{QStringLiteral("demo"), 1, QStringLiteral("till-a")};
    // The lambda refers to the local variable, so assigning to session later changes the owner the
    // repository sees without another call to setOwner.
    f.repository.setOwner([&session] { return session; });
    f.seed(4);
    // The company is matched without regard to case, so DEMO belongs to the session's demo. The
    // till plays no part, and a row without an owner goes with the current session.
    const QList<std::optional<PendingOrderOwner>> owners{
        PendingOrderOwner{QStringLiteral("DEMO"), 1, QStringLiteral("till-b")}, // same company and branch, other till
        PendingOrderOwner{QStringLiteral("DEMO"), 2, QStringLiteral("till-a")}, // another branch
        PendingOrderOwner{QStringLiteral("ACME"), 1, QStringLiteral("till-a")}, // another company
        std::nullopt,                                                          // journalled before owners were kept
    };
    for (int i = 0; i < owners.size(); ++i) {
        if (!owners.at(i))
            continue;
        // Seeded rows have no owner, so it is written by SQL. The index and the owner are captured
        // by value and do not depend on the loop variable.
        test::await(f.database.run([i, owner = *owners.at(i)](SQLite::Database &db) {
            SQLite::Statement update(db, "UPDATE pending_orders SET company_code = ?, branch_id = ?, device_id = ? WHERE id = ?");
            update.bind(1, owner.companyCode.toStdString());
            update.bind(2, *owner.branchId);
            update.bind(3, owner.deviceId.toStdString());
            update.bind(4, rowId(i).toStdString());
            update.exec();
        }));
    }
    f.answerEach([](const Json &, int, int) { return accepted(); });
    // Rows 0 and 3 count for this session; the other branch and the other company do not.
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 2);

    test::await(f.repository.syncPendingOrders());

    EXPECT_EQ(f.sentKeys(), QList<QStringList>{(QStringList{rowId(0), rowId(3)})});
    // The rows of other owners come out unchanged, without an attempt or an error against them.
    EXPECT_EQ(f.rows(), (std::map<QString, StoredRow>{{rowId(1), StoredRow{}}, {rowId(2), StoredRow{}}}));
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 0);
    // The other branch's session sends its own row.
    session = PendingOrderOwner{QStringLiteral("Demo"), 2, QStringLiteral("till-c")};
    EXPECT_EQ(test::await(f.repository.pendingOrdersCount()), 1);
    test::await(f.repository.syncPendingOrders());
    EXPECT_EQ(f.sentKeys().constLast(), QStringList{rowId(1)});

    // A journalled sale records the session that took it.
    test::await(f.repository.journalLiveOrder(order(9.5), QStringLiteral("journal-key"), QString()));
    const QList<PendingOrderRow> stored = test::await(f.store->getAll());
    // Looks at the order only when the row could be read, as an unreadable row has none to
    // compare.
    const auto journalled = std::find_if(stored.cbegin(), stored.cend(), [](const PendingOrderRow &row) {
        return row.order && row.order->id == QStringLiteral("journal-key");
    });
    ASSERT_NE(journalled, stored.cend());
    // The whole owner is compared, so the till is recorded too, even though it does not decide who
    // uploads the row.
    EXPECT_EQ(journalled->order->owner, session);
}

TEST(PendingOrdersUploadTest, BeingOfflineStopsTheRunWithoutCountingAttempts)
{
    // False stands for no network at all, true for a network on which the connection breaks during
    // the call.
    for (const bool probesReachable : {false, true}) {
        SCOPED_TRACE(probesReachable ? "connection dropped" : "no network");
        QueueFixture f(probesReachable);
        f.seed(3);
        Response drop;
        drop.dropConnection = true;
        f.env.backend.on("POST", queueBulkPath, drop);

        test::await(f.repository.syncPendingOrders());

        // Nothing is sent without a network; a dropped connection may be retried by the HTTP stack.
        EXPECT_EQ(f.env.backend.requestsTo(queueBulkPath).isEmpty(), !probesReachable);
        // The empty braces are untouched rows: attempts stay at 0 and no error is stored. A 503,
        // by contrast, is an answer and does count as an attempt.
        EXPECT_EQ(f.rows(), (std::map<QString, StoredRow>{{rowId(0), {}}, {rowId(1), {}}, {rowId(2), {}}}));
    }
}

TEST(PendingOrdersUploadTest, ASyncWhileOneRunsJoinsIt)
{
    QueueFixture f;
    f.seed(2);
    // The delay keeps the first run open long enough for the rest of the test to act while it
    // waits for its answer.
    f.env.backend.setFallback([](const HttpFixtureServer::Request &) {
        // No status: nothing definite, so both orders wait for the next run.
        Response answer = Response::json(200, resultsBody(Json::array({refused(0), refused(0)})));
        answer.delay = std::chrono::milliseconds(300);
        return answer;
    });

    // A QCoro task starts running when it is called, not when it is awaited, so the upload is
    // already under way here.
    QCoro::Task<> first = f.repository.syncPendingOrders();
    // A recorded request proves that the queue has been read, which makes it certain that the
    // order added next comes too late for this run.
    ASSERT_TRUE(test::waitUntil([&] { return !f.env.backend.requestsTo(queueBulkPath).isEmpty(); }));
    // Queued after the run read the queue: it waits for the next run.
    test::await(f.repository.enqueueOfflineOrder(true, order(9.0)));
    QCoro::Task<> second = f.repository.syncPendingOrders();
    // Awaiting the second task first shows that a caller who joins is also told when the shared
    // run ends.
    test::await(std::move(second));
    test::await(std::move(first));

    // Two calls to sync produced a single request, with the two orders known at its start.
    EXPECT_EQ(f.sentKeys(), (QList<QStringList>{{rowId(0), rowId(1)}}));
    EXPECT_EQ(f.rows().at(rowId(0)).attempts, 1);

    // A finished run is forgotten: the next call uploads again, now with the new order.
    test::await(f.repository.syncPendingOrders());
    const QList<QStringList> calls = f.sentKeys();
    ASSERT_EQ(calls.size(), 2);
    // Two orders still waiting plus the one added meanwhile.
    EXPECT_EQ(calls[1].size(), 3);
    // The scripted answer still holds two results, now for three orders. That mismatch is a failed
    // attempt for the whole batch, so row 0 goes from 1 to 2.
    EXPECT_EQ(f.rows().at(rowId(0)).attempts, 2);
}

TEST(PendingOrdersUploadTest, AQueueThatCannotBeReadFailsEveryCallerOfTheRun)
{
    QueueFixture f;
    f.seed(1);
    // Without the table the very first read of the queue fails, before anything could be sent.
    test::await(f.database.run([](SQLite::Database &db) { db.exec("DROP TABLE pending_orders"); }));

    QCoro::Task<> first = f.repository.syncPendingOrders();
    // The second caller gets the same exception as the first, so a failed run is not reported to
    // its starter alone.
    QCoro::Task<> second = f.repository.syncPendingOrders();
    EXPECT_THROW(test::await(std::move(first)), SQLite::Exception);
    EXPECT_THROW(test::await(std::move(second)), SQLite::Exception);
    EXPECT_TRUE(f.env.backend.requestsTo(queueBulkPath).isEmpty());
}

TEST(PendingOrdersUploadTest, EveryUploadOfAQueuedOrderCarriesTheKeyItWasQueuedWith)
{
    QueueFixture f;
    test::await(f.repository.enqueueOfflineOrder(true, order(4.0)));
    test::await(f.repository.enqueueOfflineOrder(true, order(5.0)));
    QStringList queuedIds;
    // Taken before the first upload, as the reference for the keys of all four runs.
    for (const PendingOrderRow &row : test::await(f.store->getAll()))
        queuedIds.append(row.order->id);

    // Three failing runs of different kinds (none a refusal for good), then one that goes through.
    const QList<Response> answers{
        Response::json(200, resultsBody(Json::array({refused(0), refused(0, QStringLiteral("Busy"))}))),
        Response::json(500, ""),
        Response::json(200, resultsBody(Json::array({refused(429), refused(429)}))),
        Response::json(200, resultsBody(Json::array({accepted(), accepted()}))),
    };
    // Both orders fit in one batch, so a run makes one request and uses up one answer of the
    // sequence.
    f.env.backend.onSequence("POST", queueBulkPath, answers);
    QList<Json> placedAt;
    for (int run = 0; run < answers.size(); ++run) {
        test::await(f.repository.syncPendingOrders());
        const Json orders = JsonRead::parse(f.env.backend.requestsTo(queueBulkPath).last().body).at("orders");
        // Keeps the times as sent, to show that an upload repeats the time of queueing and does
        // not stamp a new one.
        placedAt.append(Json::array({orders[0]["placed_at"], orders[1]["placed_at"]}));
    }

    const QList<QStringList> calls = f.sentKeys();
    ASSERT_EQ(calls.size(), 4);
    // Compares lists, so the order of the two within the batch has to stay the same as well.
    for (const QStringList &keys : calls)
        EXPECT_EQ(keys, queuedIds);
    for (const Json &times : placedAt)
        EXPECT_EQ(times, placedAt.first());
    // The fourth answer accepts both orders, which empties the queue.
    EXPECT_TRUE(f.rows().empty());
}

TEST(PendingOrdersUploadTest, AttemptsAccumulateOverRuns)
{
    QueueFixture f;
    f.seed(2);
    // Row 0 counts 1, 2, 3 over the runs. Row 1 counts 1 and 2, and keeps the error of the second
    // run: the 422 meant for it in the third answer is not applied, so it is not set aside either.
    f.env.backend.onSequence("POST", queueBulkPath,
                             {Response::json(200, resultsBody(Json::array({refused(0), refused(0, QStringLiteral("Busy"))}))),
                              Response::json(500, ""),
                              Response::json(200, resultsBody(Json::array({refused(429), refused(422)})))});
    for (int run = 0; run < 3; ++run)
        test::await(f.repository.syncPendingOrders());

    // The 429 ends the third run before the second order is looked at.
    EXPECT_EQ(f.rows(), (std::map<QString, StoredRow>{{rowId(0), {3, QStringLiteral("HTTP 429")}},
                                                      {rowId(1), {2, QStringLiteral("HTTP 500")}}}));
}

TEST(PendingOrdersUploadTest, AnUnreadableRowIsMarkedAndSkippedWhileTheOthersUpload)
{
    QueueFixture f;
    // Made by the same serializer the application uses, so the good rows are readable beyond doubt
    // and the damage in the others is the only difference.
    const std::string good = JsonRead::serialize(PlaceOrderJson::toJson(order(2.0))).toStdString();
    struct Raw
    {
        const char *id;
        std::string requestJson;
        const char *attempts; // SQL literal
    };
    // Good and damaged rows alternate, which shows that a bad row stops neither the rows after it
    // nor those before it. The damage is cut-off JSON, a count that is text, and a field of the
    // wrong type.
    const Raw raws[] = {
        {"a-good", good, "0"},
        {"b-not-json", "{\"channel_id\": 1,", "0"},
        {"c-good", good, "4"},
        {"d-attempts-text", good, "'many'"},
        {"e-notes-number", R"({"channel_id":1,"notes":5})", "2"},
        {"f-good", good, "0"},
    };
    test::await(f.database.run([raws](SQLite::Database &db) {
        int second = 0;
        for (const Raw &raw : raws) {
            // The attempts go into the statement as a literal, so 'many' is stored as text and 0
            // as a number. The other columns are bound.
            SQLite::Statement insert(db, std::string("INSERT INTO pending_orders (id, idempotency_key, request_json, "
                                                     "created_at, attempts) VALUES (?, ?, ?, ?, ")
                                             + raw.attempts + ")");
            insert.bind(1, raw.id);
            insert.bind(2, std::string("key-") + raw.id);
            insert.bind(3, raw.requestJson);
            // The seconds run from 0 to 5, which makes the queue order equal to the order of the
            // table above.
            insert.bind(4, "2024-05-01T08:00:0" + std::to_string(second++) + ".000Z");
            insert.exec();
        }
    }));
    f.answerEach([](const Json &, int, int) { return accepted(); });

    test::await(f.repository.syncPendingOrders());

    // The three readable orders share one call, in the order of their times.
    EXPECT_EQ(f.sentKeys(), (QList<QStringList>{{QStringLiteral("key-a-good"), QStringLiteral("key-c-good"),
                                                 QStringLiteral("key-f-good")}}));
    std::map<QString, StoredRow> rows = f.rows();
    ASSERT_EQ(rows.size(), 3u);
    // Marking adds one to the stored count: 0 becomes 1 and 2 becomes 3. The text 'many' has no
    // value to add to, so it counts as 0 and becomes 1.
    const std::map<QString, int> attempts{{QStringLiteral("b-not-json"), 1},
                                          {QStringLiteral("d-attempts-text"), 1},
                                          {QStringLiteral("e-notes-number"), 3}};
    for (const auto &[id, expected] : attempts) {
        SCOPED_TRACE(id.toStdString());
        ASSERT_EQ(rows.count(id), 1u);
        EXPECT_EQ(rows[id].attempts, expected);
        ASSERT_TRUE(rows[id].lastError.has_value());
        EXPECT_FALSE(rows[id].lastError->isEmpty());
    }
    // The stored error names the field, so whoever looks at the row can see what is wrong with it.
    EXPECT_TRUE(rows[QStringLiteral("e-notes-number")].lastError->contains(QStringLiteral("notes")));

    // Next time the rows still unreadable get another attempt; the one whose count was rewritten
    // as a number reads again and goes out.
    test::await(f.repository.syncPendingOrders());
    // Position 1 is the second call, made by this second run; value() gives an empty list instead
    // of failing hard if that call is missing.
    EXPECT_EQ(f.sentKeys().value(1), QStringList{QStringLiteral("key-d-attempts-text")});
    rows = f.rows();
    EXPECT_EQ(rows.size(), 2u);
    // The two rows that are still unreadable go up by one more, from 1 to 2 and from 3 to 4.
    EXPECT_EQ(rows[QStringLiteral("b-not-json")].attempts, 2);
    EXPECT_EQ(rows[QStringLiteral("e-notes-number")].attempts, 4);
}

} // namespace

namespace {

// What happens to the queue leaves the owner's trail: one line per order queued, refused, sent again
// or set aside, each with the user and the terminal, at the default log level.
TEST(PendingOrdersUploadTest, EveryChangeToTheQueueLeavesOneAuditLine)
{
    QueueFixture f;
    // The log lies in the fixture's temporary directory, apart from the logs of other tests.
    const QString logPath = f.dir.path() + QStringLiteral("/vantro.log");
    LogHandler::install({.filePath = logPath, .level = LogLevel::warning, .toStderr = false});
    // Handler and actor source are set for the whole process, not for this fixture, which is why
    // both are taken back at the end.
    AuditTrail::setActorSource([] { return AuditTrail::Actor{QStringLiteral("Lina"), QStringLiteral("till-3")}; });
    // Journalling alone leaves no audit line. The trail begins when the sale is settled as queued,
    // which happens when the answer to the live attempt is unknown.
    test::await(f.repository.journalLiveOrder(order(4.0), QStringLiteral("live-1"), QString()));
    test::await(f.repository.settleLiveOrder(QStringLiteral("live-1"), LiveOrderSettlement::queued));
    // The quotes in the message check that the log escapes them, so the reason stays one quoted
    // value on its line.
    f.answerEach([](const Json &, int, int) { return refused(422, QStringLiteral("Unknown \"product\"")); });
    test::await(f.repository.syncPendingOrders());
    // The first upload left the order refused, and a refused order is skipped. It has to be queued
    // again before the second upload can send it and be refused once more.
    test::await(f.repository.requeueRefusedOrder(QStringLiteral("live-1")));
    test::await(f.repository.syncPendingOrders());
    test::await(f.repository.setRefusedOrderAside(QStringLiteral("live-1")));
    // The handler is removed before the file is read.
    LogHandler::uninstall();
    AuditTrail::setActorSource({});

    const QStringList audit = test::auditLines(logPath);
    // This part is the same in the five lines; what differs is the event before it and the detail
    // after it.
    const QString who = QStringLiteral(" user=\"Lina\" terminal=\"till-3\" ");
    // An exact list in order of events: an extra line, a missing one or a line logged twice fails
    // the test. The refusal appears twice because the order was really refused twice.
    EXPECT_EQ(audit, (QStringList{
                         QStringLiteral("order queued") + who + QStringLiteral("key=live-1 answer unknown"),
                         QStringLiteral("order refused") + who + QStringLiteral("key=live-1 reason=\"Unknown \\\"product\\\"\""),
                         QStringLiteral("refused order queued again") + who + QStringLiteral("key=live-1"),
                         QStringLiteral("order refused") + who + QStringLiteral("key=live-1 reason=\"Unknown \\\"product\\\"\""),
                         QStringLiteral("refused order set aside") + who + QStringLiteral("key=live-1 (kept on disk, never sent)"),
                     }));
}

} // namespace
