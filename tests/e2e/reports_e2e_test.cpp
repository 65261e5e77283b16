// A manager opens Reports on the real window against the demo backend, filters by a payment method
// and today's date with the date pickers, exports the report to CSV through the save dialog and the
// file is read back; screenshots in English and Arabic.
#include "e2e_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Goes to the server as its --admin-key argument and into the seeding request as X-Admin-Key. The
// two must match, so both read this constant.
const QByteArray adminKey("e2e-reports-admin");

// The demo backend's admin seeding: `count` orders of today, Cash, Card and Mobile Wallet in turn.
bool seedOrders(const QString &origin, int count)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(origin + QStringLiteral("/admin/orders/seed")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    request.setRawHeader("X-Admin-Key", adminKey);
    QNetworkReply *reply = network.post(request, QStringLiteral(R"({"count": %1, "days": 1})").arg(count).toUtf8());
    // The reply makes progress while events are processed, so it is polled. The result of the wait
    // isn't needed: after a timeout isFinished is still false, and the next line turns that into a
    // failure.
    e2e::waitFor([reply] { return reply->isFinished(); }, 15s);
    const bool ok = reply->isFinished() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201;
    reply->deleteLater();
    return ok;
}

// Reads the first widget of that name. An empty string stands for a missing widget too, so waits
// that compare the text for equality keep polling while the page loads.
QString firstText(const e2e::Probe &probe, const QString &name)
{
    const QList<QJsonObject> found = probe.widgets(name);
    return found.isEmpty() ? QString() : found.constFirst().value(QStringLiteral("text")).toString();
}

// Clicks the centre of the first widget of that name, or answers false without a click when there
// is none. It doesn't wait, so the page has to be up already.
bool clickWidget(const e2e::Probe &probe, const QString &name)
{
    const QList<QJsonObject> found = probe.widgets(name);
    if (found.isEmpty())
        return false;
    e2e::click(e2e::Probe::centre(found.constFirst()));
    return true;
}

// The expected numbers follow from the seeding, which goes round three payment methods: 30 orders
// in all, 30 / 3 = 10 by card, and 11 CSV lines with the heading. A different seed count changes
// them all.
TEST(ReportsE2ETest, FilterByCardAndTodayThenExportCsv)
{
    // 30 orders of today: every third one (10) paid by card.
    e2e::SignedInTill till(QStringLiteral("Reports till"), QStringLiteral("e2e-reports-terminal"),
                           {QStringLiteral("--admin-key"), QString::fromLatin1(adminKey)},
                           [](const e2e::DemoServer &backend) { return seedOrders(backend.origin(), 30); });
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::Client &client = till.client();
    const e2e::Probe &probe = till.probe();
    const std::optional<e2e::Window> window = till.window();

    // Ctrl+5 opens Reports: the first page of all 30 orders and the payment chips.
    e2e::focus(*window);
    e2e::key(QStringLiteral("ctrl+5"));
    // Count, table, chip and pager are awaited together, so that the chip clicked next is there
    // and the page label read below belongs to loaded data.
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            return firstText(p, QStringLiteral("reportsSummaryValue")) == QStringLiteral("30")
                   && !p.items(QStringLiteral("reportsOrdersTable")).isEmpty()
                   && !p.widgets(QStringLiteral("reportsPaymentChip_2")).isEmpty() && !p.widgets(QStringLiteral("reportsPager")).isEmpty();
        },
        20s))
        << client.output().toStdString();
    // 30 orders make two pages here and the 10 card orders make one further down, which holds for
    // a page size from 15 to 29.
    EXPECT_EQ(firstText(probe, QStringLiteral("reportsPageLabel")), QStringLiteral("Page 1 of 2"));

    // Card, then today as "From" and "To": each picker opens on today; Enter takes it.
    ASSERT_TRUE(clickWidget(probe, QStringLiteral("reportsPaymentChip_2")));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            return firstText(p, QStringLiteral("reportsSummaryValue")) == QStringLiteral("10") && !p.widgets(QStringLiteral("reportsPager")).isEmpty();
        },
        15s));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    for (const QString &field : {QStringLiteral("reportsDateFrom"), QStringLiteral("reportsDateTo")}) {
        // The widget names are built from the field: reportsDateFrom gives reportsDateFromButton
        // and reportsDateFromCalendar. The calendar has to be open before Return is pressed, or
        // the key wouldn't reach it.
        ASSERT_TRUE(clickWidget(probe, field + QStringLiteral("Button")));
        ASSERT_TRUE(probe.waitUntil([&](const e2e::Probe &p) { return !p.widgets(field + QStringLiteral("Calendar")).isEmpty(); }, 10s))
            << field.toStdString();
        e2e::key(QStringLiteral("Return"));
        ASSERT_TRUE(probe.waitUntil([&](const e2e::Probe &p) { return firstText(p, field + QStringLiteral("Button")) == today; }, 10s))
            << field.toStdString();
    }
    // The seeded orders are all of today, so the dates leave the count at 10. That the pickers
    // took the dates shows in the button texts checked in the loop.
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            return firstText(p, QStringLiteral("reportsSummaryValue")) == QStringLiteral("10")
                   && !p.widgets(QStringLiteral("reportsPager")).isEmpty() && !p.widgets(QStringLiteral("reportsRevenueChart")).isEmpty();
        },
        15s));
    EXPECT_EQ(firstText(probe, QStringLiteral("reportsPageLabel")), QStringLiteral("Page 1 of 1"));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_reports_en")));

    // Export: the save dialog takes a path typed into its name field.
    const QString path = QDir(till.path()).filePath(QStringLiteral("card-today.csv"));
    ASSERT_TRUE(clickWidget(probe, QStringLiteral("reportsExportButton")));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("reportsExportDialog"); }, 10s));
    QThread::msleep(300);
    // Selects whatever name the dialog suggests, so the typed path replaces it instead of being
    // added to it.
    e2e::key(QStringLiteral("ctrl+a"));
    e2e::type(path);
    e2e::key(QStringLiteral("Return"));
    // The file can exist before it is fully written, so the progress widget must be gone too
    // before the test reads it.
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) {
            return p.modal().isEmpty() && QFile::exists(path) && p.widgets(QStringLiteral("reportsExportProgress")).isEmpty();
        },
        20s))
        << client.output().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    ASSERT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // mid(3) cuts the three bytes of the byte order mark, which would otherwise stick to the first
    // heading. The empty part after a final line break is skipped, so 1 heading and 10 orders give
    // 11 lines.
    QStringList lines = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 11) << csv.toStdString();
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("Order,Status,Payment,Items,Qty,Total,Refunded,Refundable,Refunds,Lines"));
    for (const QString &line : lines) {
        // A plain split also cuts at commas inside quoted cells, so a row may give more than 10
        // parts. Order and Payment are cells 0 and 2, and the size check keeps the indexing in
        // range.
        const QStringList cells = line.split(u',');
        ASSERT_GE(cells.size(), 10) << line.toStdString();
        EXPECT_EQ(cells[2], QStringLiteral("Card")) << line.toStdString();
        EXPECT_TRUE(cells[0].startsWith(QStringLiteral("B1-"))) << line.toStdString();
    }
    // The seeded lines have Arabic names; they come through as UTF-8.
    EXPECT_TRUE(csv.contains(QStringLiteral("فلافل").toUtf8()) || csv.contains(QStringLiteral("كنافة").toUtf8()));

    // Arabic: F1 is the order screen's key; back on Reports the page is mirrored (the title on the right).
    e2e::focus(*window);
    const QList<QJsonObject> titleEn = probe.widgets(QStringLiteral("reportsTitle"));
    ASSERT_FALSE(titleEn.isEmpty());
    // Taken before leaving the page, as the mark for the mirrored layout: with the English title
    // centred at 300, the Arabic one must lie beyond 500.
    const int englishX = e2e::Probe::centre(titleEn.constFirst()).x();
    e2e::key(QStringLiteral("ctrl+1"));
    // Once the title is gone Reports has been left, so F1 isn't pressed while that page is still
    // up.
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.widgets(QStringLiteral("reportsTitle")).isEmpty(); }, 10s));
    e2e::key(QStringLiteral("F1"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> sidebar = p.widgets(QStringLiteral("orderSidebar"));
            const QList<QJsonObject> cart = p.widgets(QStringLiteral("orderCartPanel"));
            return !sidebar.isEmpty() && !cart.isEmpty()
                   && e2e::Probe::centre(sidebar.constFirst()).x() > e2e::Probe::centre(cart.constFirst()).x();
        },
        10s));
    e2e::key(QStringLiteral("ctrl+5"));
    // The count is back at 30 because the reopened page starts without the filters, which is why
    // the card chip is clicked once more below.
    ASSERT_TRUE(probe.waitUntil(
        [&](const e2e::Probe &p) {
            const QList<QJsonObject> title = p.widgets(QStringLiteral("reportsTitle"));
            return !title.isEmpty() && e2e::Probe::centre(title.constFirst()).x() > englishX + 200
                   && firstText(p, QStringLiteral("reportsExportButton")) != QStringLiteral("Export CSV")
                   && firstText(p, QStringLiteral("reportsSummaryValue")) == QStringLiteral("30")
                   && !p.widgets(QStringLiteral("reportsPaymentChip_2")).isEmpty();
        },
        15s));
    ASSERT_TRUE(clickWidget(probe, QStringLiteral("reportsPaymentChip_2")));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            return firstText(p, QStringLiteral("reportsSummaryValue")) == QStringLiteral("10") && !p.widgets(QStringLiteral("reportsPager")).isEmpty();
        },
        15s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_reports_ar")));
    EXPECT_TRUE(client.isRunning());
}

} // namespace
