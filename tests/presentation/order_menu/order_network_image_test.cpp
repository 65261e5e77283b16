/*
 * Checks how an image widget moves from loading to loaded or failed, using PNG bytes built in
 * memory and a local HTTP server that records its requests. Widgets asking for the same address
 * share one download, a later one is answered from memory, and a bad or blank address ends in the
 * failed state.
 */
#include "presentation/order/menu_panel/order_image_cache.h"
#include "presentation/order/menu_panel/order_network_image.h"
#include "support/http_fixture_server.h"

#include <QBuffer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray redPng()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(OrderNetworkImage, LoadsOnceSharedAndShowsFailures)
{
    test::HttpFixtureServer server;
    server.on("GET", "/red.png", {.status = 200, .body = redPng(), .headers = {{"Content-Type", "image/png"}}});
    server.on("GET", "/missing.png", test::HttpFixtureServer::Response::text(404, "no"));
    server.on("GET", "/garbage.png", test::HttpFixtureServer::Response::text(200, "not a picture"));

    OrderNetworkImage first;
    OrderNetworkImage second;
    first.resize(60, 60);
    first.setUrl(server.url(QStringLiteral("/red.png")));
    second.setUrl(server.url(QStringLiteral("/red.png")));
    EXPECT_EQ(first.status(), OrderNetworkImage::Status::loading);
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.status() != OrderNetworkImage::Status::loading; }, 5000));
    EXPECT_EQ(first.status(), OrderNetworkImage::Status::loaded);
    // Only the first widget is waited for, so both must settle from the same answer.
    EXPECT_EQ(second.status(), OrderNetworkImage::Status::loaded);
    EXPECT_EQ(server.requestsTo("/red.png").size(), 1);
    // Fill and crop: the 2:1 picture covers the whole square.
    const QImage shown = first.grab().toImage();
    // The 40x20 picture grows to 120x60 and loses its sides. Fitted inside instead, it would be
    // 60x30 and leave bands above and below, where both of these corner points lie.
    EXPECT_EQ(QColor(shown.pixel(2, 2)), QColor(Qt::red));
    EXPECT_EQ(QColor(shown.pixel(57, 57)), QColor(Qt::red));

    // A third user of the same address is served from memory at once.
    OrderNetworkImage third;
    third.setUrl(server.url(QStringLiteral("/red.png")));
    EXPECT_EQ(third.status(), OrderNetworkImage::Status::loaded);

    // An HTTP error and a 200 answer whose body cannot be decoded must both end in failed.
    for (const char *path : {"/missing.png", "/garbage.png"}) {
        OrderNetworkImage broken;
        broken.setUrl(server.url(QString::fromLatin1(path)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return broken.status() != OrderNetworkImage::Status::loading; }, 5000));
        EXPECT_EQ(broken.status(), OrderNetworkImage::Status::failed) << path;
    }

    OrderNetworkImage empty;
    empty.setUrl(QString());
    EXPECT_EQ(empty.status(), OrderNetworkImage::Status::failed);
    // Taken right before the blank address is set, so the comparison below covers that call alone.
    const int before = static_cast<int>(server.requests().size());
    empty.setUrl(QStringLiteral("   "));
    EXPECT_EQ(empty.status(), OrderNetworkImage::Status::failed);
    EXPECT_EQ(server.requests().size(), before);
}

} // namespace
