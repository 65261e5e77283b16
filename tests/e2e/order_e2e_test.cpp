// A cashier takes an order on the real window against the demo backend: a product by tap, one by
// search and one by a barcode scanner (keys typed faster than a person), then places it on the
// normal channel with a payment method. The client's UI probe says where things are on screen.
#include "e2e_support.h"

#include <QColor>
#include <QDir>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Demo catalog: Mineral Water and Turkish Coffee come in one size; Cola's only variant has this barcode.
const QString colaBarcode = QStringLiteral("6291000001812");

qsizetype cartLines(const e2e::Probe &probe)
{
    return probe.widgets(QStringLiteral("cartLineTile")).size();
}

std::optional<QJsonObject> gridItem(const e2e::Probe &probe, const QString &name)
{
    for (const QJsonObject &item : probe.items(QStringLiteral("menuProductGrid"))) {
        if (item.value(QStringLiteral("text")).toString() == name)
            return item;
    }
    return std::nullopt;
}

// Pixels of `area` that are the same pixel of `before` behind black at 45 %.
int dimmedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    if (!before.rect().contains(area) || !after.rect().contains(area))
        return 0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb under = before.pixel(x, y);
            const QRgb dim = qRgb(qRound(qRed(under) * 0.55), qRound(qGreen(under) * 0.55), qRound(qBlue(under) * 0.55));
            count += e2e::near(after.pixel(x, y), dim, 4) ? 1 : 0;
        }
    }
    return count;
}

TEST(OrderE2ETest, TapSearchAndScanThenPlaceOnTheNormalChannel)
{
    e2e::SignedInTill till(QStringLiteral("Order till"), QStringLiteral("e2e-order-terminal"));
    ASSERT_TRUE(till.ready()) << till.failure().toStdString();
    e2e::Client &client = till.client();
    const e2e::Probe &probe = till.probe();
    const std::optional<e2e::Window> window = till.window();

    // The demo backend's pictures fill the cards' image areas: coloured tiles, not the grey
    // image-unavailable placeholder.
    const QList<QJsonObject> cards = probe.items(QStringLiteral("menuProductGrid"));
    ASSERT_FALSE(cards.isEmpty());
    const QJsonArray card = cards.constFirst().value(QStringLiteral("rect")).toArray();
    const QRect imageArea(card.at(0).toInt() - window->geometry.x() + 12, card.at(1).toInt() - window->geometry.y() + 12,
                          card.at(2).toInt() - 24, 80);
    const auto tileColoured = [](QRgb pixel) {
        const QColor colour(pixel);
        return colour.hsvSaturation() > 90 && colour.value() > 60;
    };
    QImage menu;
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            menu = e2e::screenshot(e2e::fbdir(), window->geometry);
            return !menu.isNull()
                   && e2e::countPixels(menu, imageArea, tileColoured) > imageArea.width() * imageArea.height() / 2;
        },
        20s))
        << "the first card's picture did not show";
    EXPECT_TRUE(e2e::saveArtefact(menu, QStringLiteral("vantro_order_menu_pictures_en")));

    // By tap: narrow the grid with the menu search, then click the card.
    e2e::key(QStringLiteral("F3"));
    e2e::type(QStringLiteral("Mineral"));
    // Earlier letters match more products ("Min" is also Mint Tea): wait for the grid of the whole
    // word, and for a snapshot taken after it, before clicking where the card is.
    const auto settled = [](const e2e::Probe &p) {
        const QList<QJsonObject> search = p.widgets(QStringLiteral("menuSearchField"));
        return !search.isEmpty() && search.constFirst().value(QStringLiteral("text")).toString() == QStringLiteral("Mineral")
               && p.items(QStringLiteral("menuProductGrid")).size() == 1
               && gridItem(p, QStringLiteral("Mineral Water")).has_value();
    };
    ASSERT_TRUE(probe.waitUntil(settled, 10s));
    QThread::msleep(600);
    ASSERT_TRUE(settled(probe));
    e2e::click(e2e::Probe::centre(*gridItem(probe, QStringLiteral("Mineral Water"))));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return cartLines(p) == 1; }, 10s));

    // By search: the cart's field (F2) takes a name and Enter.
    e2e::key(QStringLiteral("F2"));
    e2e::type(QStringLiteral("Turkish Coffee"));
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return cartLines(p) == 2; }, 10s));

    // By scan: with the focus on the channel choice (not a text field), a burst of digits and Enter.
    e2e::key(QStringLiteral("F4"));
    QThread::msleep(200);
    e2e::xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), colaBarcode});
    e2e::key(QStringLiteral("Return"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return cartLines(p) == 3; }, 10s));
    // The scanned digits went to the cart, not into a field.
    for (const QJsonObject &field : probe.widgets(QStringLiteral("menuSearchField")))
        EXPECT_EQ(field.value(QStringLiteral("text")).toString(), QStringLiteral("Mineral"));
    QThread::msleep(400);
    const QImage cartShot = e2e::screenshot(e2e::fbdir(), window->geometry);
    EXPECT_TRUE(e2e::saveArtefact(cartShot, QStringLiteral("vantro_order_cart_en")));
    const QList<QJsonObject> sidebar = probe.widgets(QStringLiteral("orderSidebar"));
    ASSERT_FALSE(sidebar.isEmpty());
    const QRect patch(e2e::Probe::centre(sidebar.constFirst()) - window->geometry.topLeft(), QSize(12, 12));

    // The header shows the number this order will get: the till's first of the day.
    const auto header = [](const QString &expected) {
        return [expected](const e2e::Probe &p) {
            const QList<QJsonObject> subtitle = p.widgets(QStringLiteral("cartSubtitle"));
            return !subtitle.isEmpty() && subtitle.constFirst().value(QStringLiteral("text")).toString() == expected;
        };
    };
    ASSERT_TRUE(probe.waitUntil(header(QStringLiteral("Order #1")), 10s));

    // Place it: the normal channel asks for a payment method; the result dialog follows.
    e2e::key(QStringLiteral("F10"));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("selectPaymentMethodDialog"); }, 20s))
        << client.output().toStdString();
    // On the real X screen, with no compositor: the page shows through the dialog's dim layer,
    // darkened by black at 45 %, not blacked out.
    QImage dimmedShot;
    EXPECT_TRUE(e2e::waitFor(
        [&] {
            dimmedShot = e2e::screenshot(e2e::fbdir(), window->geometry);
            return dimmedPixels(cartShot, dimmedShot, patch) == patch.width() * patch.height();
        },
        10s))
        << dimmedPixels(cartShot, dimmedShot, patch) << " of the sidebar's pixels dimmed";
    EXPECT_GT(e2e::countPixels(cartShot, patch, [](QRgb p) { return qGray(p) > 120; }), 0); // a light patch, so black would show
    EXPECT_TRUE(e2e::saveArtefact(dimmedShot, QStringLiteral("vantro_order_payment_en")));
    const QList<QJsonObject> confirm = probe.widgets(QStringLiteral("paymentMethodContinue"));
    ASSERT_FALSE(confirm.isEmpty());
    e2e::click(e2e::Probe::centre(confirm.constFirst()));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal() == QStringLiteral("placeOrderResultDialog"); }, 30s))
        << client.output().toStdString();
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_order_result_en")));
    const QList<QJsonObject> pill = probe.widgets(QStringLiteral("orderResultStatusPill"));
    ASSERT_FALSE(pill.isEmpty());
    EXPECT_FALSE(pill.constFirst().value(QStringLiteral("text")).toString().isEmpty());
    const QList<QJsonObject> ok = probe.widgets(QStringLiteral("orderResultOk"));
    ASSERT_FALSE(ok.isEmpty());
    e2e::click(e2e::Probe::centre(ok.constFirst()));
    ASSERT_TRUE(probe.waitUntil([](const e2e::Probe &p) { return p.modal().isEmpty() && cartLines(p) == 0; }, 10s));
    EXPECT_TRUE(probe.waitUntil(header(QStringLiteral("Order #2")), 10s));

    // Arabic: F1 switches the language and mirrors the screen (the sidebar moves to the right).
    e2e::focus(*window);
    e2e::key(QStringLiteral("F1"));
    ASSERT_TRUE(probe.waitUntil(
        [](const e2e::Probe &p) {
            const QList<QJsonObject> sidebar = p.widgets(QStringLiteral("orderSidebar"));
            const QList<QJsonObject> cart = p.widgets(QStringLiteral("orderCartPanel"));
            return !sidebar.isEmpty() && !cart.isEmpty()
                   && e2e::Probe::centre(sidebar.constFirst()).x() > e2e::Probe::centre(cart.constFirst()).x();
        },
        10s));
    QThread::msleep(400);
    EXPECT_TRUE(e2e::saveArtefact(e2e::screenshot(e2e::fbdir(), window->geometry), QStringLiteral("vantro_order_home_ar")));
    EXPECT_TRUE(client.isRunning());
}

} // namespace
