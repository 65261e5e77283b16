// The export: CSV cells and document, and the walks over every page and every day of a filter.
#include "presentation/reports/order_history_walk.h"
#include "presentation/reports/report_csv.h"
#include "core/localization/money_text.h"
#include "reports_env.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

using test::HttpFixtureServer;
using Response = HttpFixtureServer::Response;

namespace {

// Checks the CSV text directly on hand-built orders, and the two walks end to end through the
// repository and HTTP client against a loopback server whose handler answers from the query of
// each request. The walk tests share a pattern: install the handler, await run(), compare the
// returned list, then read the server's request log to see which pages or days were asked for and
// with which filters. The order walk gives an empty optional when cancelled and throws when a page
// fails, so the tests keep the two outcomes apart.
const QByteArray exportHistoryPath("/api/v1/orders/history");

// Takes what follows the first '?' of the raw target. Without a '?' the query is empty, so a
// numeric item read from it becomes 0 instead of failing.
QUrlQuery exportQueryOf(const HttpFixtureServer::Request &request)
{
    const int at = request.target.indexOf('?');
    return QUrlQuery(at < 0 ? QString() : QString::fromUtf8(request.target.mid(at + 1)));
}

} // namespace

TEST(ReportCsvTest, CellsAreQuotedAndFormulasDisarmed)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    // The apostrophe goes in before the quoting, so in the HYPERLINK case it sits inside the outer
    // quotes. A leading sign alone does not decide: "-2+3" gets the apostrophe, while "-5.000" is
    // a whole number text and must stay summable.
    for (const Case &c : {Case{"Latte", "Latte"}, Case{"a,b", "\"a,b\""}, Case{"say \"hi\"", "\"say \"\"hi\"\"\""},
                          Case{"two\nlines", "\"two\nlines\""}, Case{"", ""},
                          // What a spreadsheet would run as a formula gets an apostrophe first.
                          Case{"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
                          Case{"+1+1", "'+1+1"}, Case{"-2+3", "'-2+3"}, Case{"@SUM(A1)", "'@SUM(A1)"},
                          Case{"\tcmd", "'\tcmd"},
                          // Plain numbers, signed or not, stay numbers.
                          Case{"-5.000", "-5.000"}, Case{"+7", "+7"}, Case{"12.500", "12.500"}}) {
        EXPECT_EQ(ReportCsv::cell(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

TEST(ReportCsvTest, DocumentIsUtf8WithBomAndAmountsAsSent)
{
    OrderHistoryOrderEntity order;
    order.orderNumber = QStringLiteral("B1-000042");
    order.status = QStringLiteral("completed");
    order.refundStatus = QStringLiteral("partially_refunded");
    order.paymentMethod = QStringLiteral("نقدي");
    order.totalPrice = QStringLiteral("1234.500");
    order.refundedAmount = QStringLiteral("2.000");
    order.refundableAmount = QStringLiteral("1232.500");
    order.refundCount = 1;
    order.totalItems = 2;
    order.totalQuantity = QStringLiteral("3");
    order.items = {OrderHistoryItemEntity{1, QStringLiteral("فلافل"), QStringLiteral("1.250"), QStringLiteral("2"),
                                          QStringLiteral("2.500")},
                   OrderHistoryItemEntity{2, QStringLiteral("=cmd"), QStringLiteral("1"), QStringLiteral("1.5"),
                                          QStringLiteral("1.500")}};
    // No shop currency is set at this point, so the amounts must come out exactly as the order
    // holds them, three decimals included.
    const QByteArray csv = ReportCsv::document({order});
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3); // header, one order, the empty rest after the last CRLF
    EXPECT_EQ(lines[0], QStringLiteral("Order,Status,Payment,Items,Qty,Total,Refunded,Refundable,Refunds,Lines"));
    // The last cell joins the items as name and quantity: "2" becomes x2 and "1.5" becomes x1.50.
    // "=cmd" gets no apostrophe here because it stands in the middle of the cell, where a
    // spreadsheet does not start a formula.
    EXPECT_EQ(lines[1], QStringLiteral("B1-000042,Partially refunded,نقدي,2,3,1234.500,2.000,1232.500,1,"
                                       "فلافل x2; =cmd x1.50"));
    EXPECT_TRUE(lines[2].isEmpty());
    // An export without orders is still a valid document: the mark, the header and one CRLF.
    EXPECT_EQ(ReportCsv::document({}), QByteArray("\xEF\xBB\xBF") + lines[0].toUtf8() + "\r\n");

    // With the shop's currency the amount columns name it and hold its decimals.
    MoneyText::setShopCurrency(ShopCurrency{QStringLiteral("JOD"), 2, false});
    // Grouped and with a half in the third decimal: the comma has to go and 1234.505 has to round
    // up to 1234.51. A comma left in would also force quotes around the cell.
    order.totalPrice = QStringLiteral("1,234.505");
    const QStringList priced = QString::fromUtf8(ReportCsv::document({order}).mid(3)).split(QStringLiteral("\r\n"));
    // The currency is set through a static call and outlasts this test, so it is cleared as soon
    // as the document is built. Left in place, it would change the header and decimals that other
    // tests expect.
    MoneyText::setShopCurrency(std::nullopt);
    EXPECT_EQ(priced[0], QStringLiteral("Order,Status,Payment,Items,Qty,Total (JOD),Refunded (JOD),Refundable (JOD),Refunds,Lines"));
    EXPECT_TRUE(priced[1].startsWith(QStringLiteral("B1-000042,Partially refunded,نقدي,2,3,1234.51,2.00,1232.50,1,")))
        << priced[1].toStdString();
}

TEST(ReportCsvTest, ALineStartingWithAFormulaIsDisarmedToo)
{
    OrderHistoryOrderEntity order;
    order.orderNumber = QStringLiteral("@evil");
    order.items = {OrderHistoryItemEntity{1, QStringLiteral("=cmd"), {}, QStringLiteral("1"), {}}};
    // Index 0 is the header, so index 1 is the only order.
    const QString line = QString::fromUtf8(ReportCsv::document({order}).mid(3)).split(QStringLiteral("\r\n"))[1];
    EXPECT_TRUE(line.startsWith(QStringLiteral("'@evil,"))) << line.toStdString();
    // With a single item the joined cell begins with the item's name, so here the "=" does come
    // first and needs the apostrophe.
    EXPECT_TRUE(line.endsWith(QStringLiteral(",'=cmd x1"))) << line.toStdString();
}

TEST(OrderHistoryWalkTest, ReadsEveryPageInOrderOnceEach)
{
    test::ReportsEnv env;
    // 7 pages; from page 4 on the list has moved by one (an order came in while it was read), so page 4
    // repeats the last order of page 3.
    env.api.backend.setFallback([](const HttpFixtureServer::Request &request) {
        // Page 3 holds orders 31 to 45 and page 4 holds 45 to 59, so order 45 is sent twice. Page
        // 7 ends the list with 90 to 92.
        const int page = exportQueryOf(request).queryItemValue(QStringLiteral("page")).toInt();
        const int first = (page - 1) * 15 + (page >= 4 ? 0 : 1);
        Response response = Response::json(200, test::historyAnswer(first, page == 7 ? 3 : 15, page, 7, 93));
        // Page 1 waits 90 ms and page 7 not at all. A walk that appended pages as they arrived
        // would return them out of order.
        response.delay = std::chrono::milliseconds((7 - page) * 15); // later pages answer first
        return response;
    });
    ReportFilter query;
    query.paymentMethodId = 2;
    query.search = QStringLiteral("latte");
    OrderHistoryWalk walk(env.orders, query);
    QSignalSpy progress(&walk, &OrderHistoryWalk::progress);
    const std::optional<QList<OrderHistoryOrderEntity>> orders = test::await(walk.run());
    ASSERT_TRUE(orders.has_value());
    // The server sends 6 * 15 + 3 = 93 rows; dropping the repeated order 45 leaves 92.
    ASSERT_EQ(orders->size(), 92);
    for (int i = 0; i < orders->size(); ++i)
        ASSERT_EQ((*orders)[i].orderNumber, QStringLiteral("ORD-2026-%1").arg(i + 1, 6, 10, QLatin1Char('0'))) << i;
    // One signal per page, carrying the pages done and the page count, so the last one reads 7 of
    // 7.
    ASSERT_EQ(progress.count(), 7);
    EXPECT_EQ(progress.last().at(0).toInt(), 7);
    EXPECT_EQ(progress.last().at(1).toInt(), 7);

    QList<int> pages;
    for (const HttpFixtureServer::Request &request : env.api.backend.requestsTo(exportHistoryPath)) {
        const QUrlQuery sent = exportQueryOf(request);
        pages << sent.queryItemValue(QStringLiteral("page")).toInt();
        EXPECT_EQ(sent.queryItemValue(QStringLiteral("payment_method_id")), QStringLiteral("2"));
        EXPECT_EQ(sent.queryItemValue(QStringLiteral("search")), QStringLiteral("latte"));
    }
    // Requests run in parallel and may reach the server in any order, so only the sorted list can
    // be compared. It also shows that no page was asked for twice.
    std::sort(pages.begin(), pages.end());
    EXPECT_EQ(pages, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(OrderHistoryWalkTest, CancelAndFailureStopTheWalk)
{
    test::ReportsEnv env;
    bool brokenPage = false;
    // The flag is captured by reference, so the same handler serves both halves of the test: 40
    // good pages first, then a 500 on page 5.
    env.api.backend.setFallback([&brokenPage](const HttpFixtureServer::Request &request) {
        const int page = exportQueryOf(request).queryItemValue(QStringLiteral("page")).toInt();
        if (brokenPage && page == 5)
            return Response::json(500, R"({"success": false, "message": "Broken page."})");
        return Response::json(200, test::historyAnswer((page - 1) * 15 + 1, 15, page, 40, 600));
    });
    {
        OrderHistoryWalk walk(env.orders, {});
        // Cancels from inside the walk's own signal, after the second page, while other requests
        // may still be running.
        QObject::connect(&walk, &OrderHistoryWalk::progress, &walk, [&walk](int done, int) {
            if (done == 2)
                walk.cancel();
        });
        const auto orders = test::await(walk.run());
        EXPECT_FALSE(orders.has_value());
        // The requests already on their way finish; no new one starts.
        EXPECT_LE(env.api.backend.requestsTo(exportHistoryPath).size(), 2 + OrderHistoryWalk::parallelRequests);
    }
    // Empties the request log so that the count below belongs to the second walk alone.
    env.api.backend.clearRequests();
    brokenPage = true;
    OrderHistoryWalk failing(env.orders, {});
    // A failed page surfaces as an exception, not as the empty optional that a cancelled walk
    // returns.
    EXPECT_ANY_THROW(test::await(failing.run()));
    EXPECT_LT(env.api.backend.requestsTo(exportHistoryPath).size(), 40) << "a failure stops the walk";
}

TEST(DailyRevenueWalkTest, OneSummaryPerDayOfAtMost31)
{
    // Both ends are needed, in order, and both count as days: 1 to 31 March is 31 days and passes,
    // 1 April makes 32 and does not. The same day twice is a range of one.
    EXPECT_FALSE(DailyRevenueWalk::applies({}));
    EXPECT_FALSE(DailyRevenueWalk::applies({.dateFrom = QDate(2026, 3, 1)}));
    EXPECT_TRUE(DailyRevenueWalk::applies({.dateFrom = QDate(2026, 3, 1), .dateTo = QDate(2026, 3, 31)}));
    EXPECT_FALSE(DailyRevenueWalk::applies({.dateFrom = QDate(2026, 3, 1), .dateTo = QDate(2026, 4, 1)}));
    EXPECT_TRUE(DailyRevenueWalk::applies({.dateFrom = QDate(2026, 3, 1), .dateTo = QDate(2026, 3, 1)}));
    EXPECT_FALSE(DailyRevenueWalk::applies({.dateFrom = QDate(2026, 3, 2), .dateTo = QDate(2026, 3, 1)}));

    test::ReportsEnv env;
    env.api.backend.setFallback([](const HttpFixtureServer::Request &request) {
        const QUrlQuery query = exportQueryOf(request);
        // The answer depends on date_from alone: 1 March gives "10.250", 2 March "20.250". Each
        // day thus has its own amount, and a mix-up of days would show.
        const QDate day = QDate::fromString(query.queryItemValue(QStringLiteral("date_from")), Qt::ISODate);
        // Day 27 comes grouped, as a backend may write it.
        const QString revenue = day.day() == 3    ? QStringLiteral("n/a")
                                : day.day() == 27 ? QStringLiteral("1,270.250")
                                                  : QStringLiteral("%1.250").arg(day.day() * 10);
        return Response::json(200, test::historyAnswer(1, 1, 1, 1, 1, revenue));
    });
    // Crosses a month end: 27 and 28 February, then 1 to 4 March, six days in all. Index 2 is
    // therefore 1 March and index 4 is 3 March.
    DailyRevenueWalk walk(env.orders, {.refundStatus = QStringLiteral("not_refunded"), .dateFrom = QDate(2026, 2, 27),
                                       .dateTo = QDate(2026, 3, 4), .paymentMethodId = 1});
    const std::optional<QList<DailyRevenue>> days = test::await(walk.run());
    ASSERT_TRUE(days.has_value());
    ASSERT_EQ(days->size(), 6);
    // The number is read through the grouping comma while the text stays as sent. Amounts ending
    // in .25 are exact in binary, so no tolerance is needed.
    EXPECT_EQ(days->at(0), (DailyRevenue{QDate(2026, 2, 27), 1270.25, QStringLiteral("1,270.250")}));
    EXPECT_EQ(days->at(2), (DailyRevenue{QDate(2026, 3, 1), 10.25, QStringLiteral("10.250")}));
    // A revenue that is not a number counts as 0.0 but keeps its day and its text; it neither
    // fails the walk nor leaves a gap.
    EXPECT_EQ(days->at(4), (DailyRevenue{QDate(2026, 3, 3), 0.0, QStringLiteral("n/a")}));
    for (const HttpFixtureServer::Request &request : env.api.backend.requestsTo(exportHistoryPath)) {
        const QUrlQuery sent = exportQueryOf(request);
        // Each request covers a single day, and the other filters travel with it unchanged.
        EXPECT_EQ(sent.queryItemValue(QStringLiteral("date_from")), sent.queryItemValue(QStringLiteral("date_to")));
        EXPECT_EQ(sent.queryItemValue(QStringLiteral("payment_method_id")), QStringLiteral("1"));
        EXPECT_EQ(sent.queryItemValue(QStringLiteral("refund_status")), QStringLiteral("not_refunded"));
    }
    EXPECT_EQ(env.api.backend.requestsTo(exportHistoryPath).size(), 6);
}
