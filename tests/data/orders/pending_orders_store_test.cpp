/*
 * Exercises the SQLite store of pending orders directly: writing, replacing, counting, ordering,
 * and reading rows that are damaged. Sound rows go in through upsert, odd ones through plain SQL,
 * because the test needs column values that an entity cannot express. Reading gives one entry per
 * row, holding either the order or the reason it could not be read, so a single bad row does not
 * hide the rest.
 */
#include "data/core/database/app_database.h"
#include "support/print_qstring.h"
#include "data/datasources/sqlite_pending_orders_local_data_source.h"
#include "support/await.h"
#include "support/temp_dir.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

namespace {

// The attempts, the last error and the 123 milliseconds are chosen to differ from plain defaults,
// so a column lost on the way to the database and back shows up in the comparison.
PendingOrderEntity queued(const QString &id, const QString &key, double total)
{
    PlaceOrderRequest request;
    request.channelId = 3;
    request.total = total;
    request.placedAt = QStringLiteral("2024-05-01T08:00:00.000Z");
    return PendingOrderEntity{.id = id,
                              .idempotencyKey = key,
                              .request = request,
                              .createdAt = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00.123Z"), Qt::ISODateWithMs),
                              .attempts = 2,
                              .lastError = QStringLiteral("HTTP 422")};
}

// GoogleTest builds a new fixture object per test, so each one starts with its own directory and
// an empty queue. The store refers to the database and the database to the directory, hence the
// order of the members.
class PendingOrdersStore : public ::testing::Test
{
protected:
    QList<PendingOrderEntity> readAll()
    {
        QList<PendingOrderEntity> orders;
        for (const PendingOrderRow &row : test::await(store.getAll())) {
            // ASSERT macros need a function returning void, so this reports the unreadable row
            // without stopping and the check below avoids reading an empty optional.
            EXPECT_TRUE(row.order.has_value()) << row.readError.toStdString();
            if (row.order)
                orders.append(*row.order);
        }
        return orders;
    }

    TestTempDir dir;
    AppDatabase database{dir.path()};
    SqlitePendingOrdersLocalDataSource store{database};
};

TEST_F(PendingOrdersStore, ReadsBackWhatItWroteAndReplacesBySameIdOrSameKey)
{
    const PendingOrderEntity first = queued(QStringLiteral("id-1"), QStringLiteral("key-1"), 5.0);
    test::await(store.upsert(first));
    EXPECT_EQ(readAll(), QList<PendingOrderEntity>{first});

    // Three more writes leave two rows. id-1 takes the new key key-1b, and id-3 arrives with
    // key-2, which removes id-2.
    test::await(store.upsert(queued(QStringLiteral("id-2"), QStringLiteral("key-2"), 6.0)));
    test::await(store.upsert(queued(QStringLiteral("id-1"), QStringLiteral("key-1b"), 7.0)));  // same id
    test::await(store.upsert(queued(QStringLiteral("id-3"), QStringLiteral("key-2"), 8.0)));   // same key
    EXPECT_EQ(test::await(store.count()), 2);
    QStringList ids;
    for (const PendingOrderEntity &order : readAll())
        ids.append(QString(order.id + QLatin1Char('/') + order.idempotencyKey + QLatin1Char('/') + QString::number(order.request.total)));
    // All these orders share one creation time, so their order in the queue is not something to
    // compare; sorting takes it out.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("id-1/key-1b/7"), QStringLiteral("id-3/key-2/8")}));

    // The count is set to the value given, not added to: the row had 2 attempts, 3 is passed and 3
    // is read back. Passing no error clears the earlier "HTTP 422".
    test::await(store.markAttempt(3, QStringLiteral("id-3"), std::nullopt));
    test::await(store.deleteOrder(QStringLiteral("id-1")));
    // Deleting an id that is not there is not an error.
    test::await(store.deleteOrder(QStringLiteral("absent")));
    const QList<PendingOrderEntity> left = readAll();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].attempts, 3);
    EXPECT_EQ(left[0].lastError, std::nullopt);
}

TEST_F(PendingOrdersStore, ReadsMissingOrOddValuesAsTheirDefaults)
{
    // The first row has no id, JSON that is valid but not an object, and a time that is not one.
    // The second holds the channel as text.
    test::await(database.run([](SQLite::Database &db) {
        db.exec("INSERT INTO pending_orders (id, idempotency_key, request_json, created_at, attempts, last_error) "
                "VALUES (NULL, 'k1', '[1, 2]', 'yesterday', 0, NULL)");
        db.exec("INSERT INTO pending_orders (id, idempotency_key, request_json, created_at, attempts, last_error) "
                "VALUES ('p2', 'k2', '{\"channel_id\": \"12\"}', '2024-05-01T08:00:00.000Z', 1, 'HTTP 500')");
    }));
    const QList<PendingOrderEntity> orders = readAll();
    ASSERT_EQ(orders.size(), 2);

    // Queue order is the text order of the stored times; the unparsable one reads as the start of 1970.
    EXPECT_EQ(orders[1].id, QString());
    // This row is last because the letter y sorts after the digit 2.
    EXPECT_EQ(orders[1].idempotencyKey, QStringLiteral("k1"));
    EXPECT_EQ(orders[1].request, PlaceOrderRequest{});
    EXPECT_EQ(orders[1].createdAt, QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    EXPECT_EQ(orders[1].lastError, std::nullopt);

    // The text "12" reads as the number 12, and the pricing mode, absent from the JSON, takes its
    // default.
    EXPECT_EQ(orders[0].request.channelId, 12);
    EXPECT_EQ(orders[0].request.pricingMode, QStringLiteral("exclusive"));
    EXPECT_EQ(orders[0].createdAt, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(orders[0].attempts, 1);
    EXPECT_EQ(orders[0].lastError, QStringLiteral("HTTP 500"));
}

TEST_F(PendingOrdersStore, ARowThatCannotBeReadSaysWhyAndLeavesTheOthersReadable)
{
    // The first three rows are broken in different ways: text that is not JSON, a field of the
    // wrong type, and an id stored as a blob. Their times put them ahead of the good row.
    test::await(database.run([](SQLite::Database &db) {
        db.exec("INSERT INTO pending_orders (id, idempotency_key, request_json, created_at, attempts) VALUES "
                "('bad-json', 'k1', 'not json', '2024-05-01T08:00:01.000Z', 5), "
                "('bad-type', 'k2', '{\"placed_offline\": \"yes\"}', '2024-05-01T08:00:02.000Z', 0), "
                "(x'00ff', 'k3', '{}', '2024-05-01T08:00:03.000Z', 0), "
                "('good', 'k4', '{}', '2024-05-01T08:00:04.000Z', 1)");
    }));
    const QList<PendingOrderRow> rows = test::await(store.getAll());
    ASSERT_EQ(rows.size(), 4);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(rows[i].order.has_value());
        EXPECT_FALSE(rows[i].readError.isEmpty());
    }
    // The attempts stay readable even when the order is not, so a caller can go on counting from
    // 5.
    EXPECT_EQ(rows[0].attempts, 5);
    EXPECT_TRUE(rows[1].readError.contains(QStringLiteral("placed_offline"))) << rows[1].readError.toStdString();
    ASSERT_TRUE(rows[3].order.has_value());
    EXPECT_EQ(rows[3].order->id, QStringLiteral("good"));

    // The row whose id is not text is still reachable.
    test::await(store.markRowAttempt(rows[2].rowId, 1, QStringLiteral("unreadable")));
    const int marked = test::await(database.run([](SQLite::Database &db) {
        return db.execAndGet("SELECT attempts FROM pending_orders WHERE idempotency_key = 'k3'").getInt();
    }));
    EXPECT_EQ(marked, 1);
}

} // namespace
