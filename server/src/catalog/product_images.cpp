/*
 * Draws a square placeholder picture for a product and serves it as PNG bytes from a size-limited
 * cache. A request goes through png(), which on a miss has draw() paint a shaded background in the
 * category's colour, a pale disc, a white icon and the product's name, and then stores the encoded
 * result. Colour and icon depend on the category alone, so products of one category look related.
 * The URL path helpers form a pair, one building the path and the other reading the id back out of
 * it.
 */
#include "catalog/product_images.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegularExpression>

#include <cmath>
#include <iterator>
#include <numbers>

namespace vds {

namespace {

enum class Icon { cup, glass, breakfast, sandwich, bowl, pizza, cake, cone, star };

// The icon follows the category's name where a word says what it holds; other categories (the
// generated menu's) get one by their id, so neighbours differ.
Icon iconFor(int categoryId, const QString &categoryName)
{
    // Lower-casing the name once lets all the words below be written in lower case and match
    // anywhere in it.
    const QString name = categoryName.toLower();
    const auto has = [&name](const char *word) { return name.contains(QLatin1String(word)); };
    // The order of these tests decides names that match several words. "Hot Drinks" also contains
    // "drink" and would get the glass if that test came first.
    if (has("hot") || has("coffee") || has("tea")) return Icon::cup;
    if (has("ice cream")) return Icon::cone;
    if (has("cold") || has("juice") || has("drink")) return Icon::glass;
    if (has("breakfast")) return Icon::breakfast;
    if (has("sandwich") || has("burger")) return Icon::sandwich;
    if (has("salad")) return Icon::bowl;
    if (has("pizza")) return Icon::pizza;
    if (has("cake") || has("dessert")) return Icon::cake;
    if (has("misc") || has("other")) return Icon::star;
    // Star is left out, so it appears only for names matched above.
    static constexpr Icon cycle[] = {Icon::cup, Icon::glass, Icon::breakfast, Icon::sandwich,
                                     Icon::bowl, Icon::pizza, Icon::cake, Icon::cone};
    // The unsigned conversion keeps the index in range even for a negative id. Category 3 gets the
    // sandwich and category 4 the bowl.
    return cycle[static_cast<unsigned>(categoryId) % std::size(cycle)];
}

// Icons are drawn in white inside the 72 × 72 box at (92, 62): the part of the tile that stays
// visible when a wide card crops the square picture.
void drawIcon(QPainter &p, Icon icon)
{
    const QColor white(255, 255, 255);
    p.setPen(QPen(white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Shapes start as outlines. Cases that need solid details set the white brush after drawing
    // the outline, since setting it earlier would fill the whole shape.
    p.setBrush(Qt::NoBrush);
    switch (icon) {
    case Icon::cup:
        p.drawRoundedRect(QRectF(100, 86, 40, 40), 6, 6);
        // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // the bottom and sweeping 180 degrees gives the right half of the circle, which forms the
        // handle.
        p.drawArc(QRectF(132, 94, 22, 22), -90 * 16, 180 * 16);
        p.drawLine(QPointF(94, 136), QPointF(150, 136));
        p.drawLine(QPointF(112, 66), QPointF(112, 76));
        p.drawLine(QPointF(128, 66), QPointF(128, 76));
        break;
    case Icon::glass:
        p.drawPolygon(QPolygonF({QPointF(104, 74), QPointF(152, 74), QPointF(144, 136), QPointF(112, 136)}));
        p.drawLine(QPointF(108, 96), QPointF(148, 96));
        p.drawLine(QPointF(134, 100), QPointF(152, 58));
        break;
    case Icon::breakfast:
        p.drawEllipse(QRectF(88, 78, 80, 56));
        p.setBrush(white);
        p.drawEllipse(QRectF(120, 98, 16, 16));
        break;
    case Icon::sandwich:
        p.drawRoundedRect(QRectF(94, 72, 68, 20), 10, 10);
        p.drawLine(QPointF(96, 104), QPointF(160, 104));
        p.drawRoundedRect(QRectF(94, 116, 68, 18), 6, 6);
        break;
    case Icon::bowl: {
        QPainterPath bowl;
        bowl.moveTo(90, 100);
        // arcTo takes plain degrees, unlike drawArc. From the left end it sweeps anticlockwise
        // through the bottom to the right, and closing the path then draws the rim.
        bowl.arcTo(QRectF(90, 70, 76, 64), 180, 180);
        bowl.closeSubpath();
        p.drawPath(bowl);
        p.drawEllipse(QRectF(104, 78, 16, 16));
        p.drawEllipse(QRectF(128, 72, 18, 18));
        break;
    }
    case Icon::pizza:
        p.drawPolygon(QPolygonF({QPointF(96, 72), QPointF(160, 72), QPointF(128, 136)}));
        p.setBrush(white);
        p.drawEllipse(QRectF(112, 80, 10, 10));
        p.drawEllipse(QRectF(134, 82, 10, 10));
        p.drawEllipse(QRectF(123, 102, 10, 10));
        break;
    case Icon::cake:
        p.drawRect(QRectF(98, 98, 60, 36));
        p.drawLine(QPointF(98, 114), QPointF(158, 114));
        p.drawLine(QPointF(128, 80), QPointF(128, 96));
        p.setBrush(white);
        p.drawEllipse(QRectF(124, 64, 8, 12));
        break;
    case Icon::cone:
        p.drawPolygon(QPolygonF({QPointF(108, 100), QPointF(148, 100), QPointF(128, 138)}));
        p.drawEllipse(QRectF(106, 60, 44, 40));
        break;
    case Icon::star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double radius = i % 2 == 0 ? 36 : 15;
            // Ten points 36 degrees apart, alternating between the outer and inner radius, make
            // five tips. Starting at -90 degrees puts the first tip at the top, (128, 64), because
            // y grows downwards.
            const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(128 + radius * std::cos(angle), 100 + radius * std::sin(angle));
        }
        p.drawPolygon(star);
        break;
    }
    }
}

// The name in the band under the icon: two lines at most, the largest size that fits.
void drawName(QPainter &p, const QString &name)
{
    const QRectF band(14, 144, ProductImages::side - 28, 50);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont font;
    font.setBold(true);
    // Collapses line breaks and runs of spaces, so that a name cannot force extra lines.
    QString text = name.simplified();
    for (int pixels = 24; pixels >= 14; pixels -= 2) {
        font.setPixelSize(pixels);
        const QRectF needed = QFontMetricsF(font).boundingRect(band, flags, text);
        // The width is checked as well because word wrap does not split a single long word, which
        // can overflow sideways while the height still fits.
        if (needed.height() <= band.height() && needed.width() <= band.width()) {
            break;
        }
        // Reached only when even the smallest size is too big. The text is then cut with an
        // ellipsis to the width of one line.
        if (pixels == 14) {
            text = QFontMetricsF(font).elidedText(text, Qt::ElideRight, band.width());
        }
    }
    p.setFont(font);
    // The translucent black copy, offset by one pixel, has to be drawn first so that it lies under
    // the white text as a shadow.
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(band.translated(1, 1), flags, text);
    p.setPen(Qt::white);
    p.drawText(band, flags, text);
}

}  // namespace

ProductImages::ProductImages(qint64 capacityBytes) : m_cache(capacityBytes) {}

QColor ProductImages::categoryColor(int categoryId)
{
    // A step that puts the demo menu's ten categories at least 25 degrees apart on the wheel and keeps
    // neighbouring ids of the generated menu apart too.
    const double hue = std::fmod(static_cast<unsigned>(categoryId) * 0.7413, 1.0);
    // The fraction of a turn is the hue: category 11 gives 8.1543, so 0.1543 or about 56 degrees.
    // Saturation and brightness are fixed, so categories differ in hue alone.
    return QColor::fromHsvF(static_cast<float>(hue), 0.55f, 0.72f);
}

QImage ProductImages::draw(int categoryId, const QString &name, const QString &categoryName)
{
    // A new QImage has uninitialised pixels, so the gradient fill below must cover the whole
    // square before anything else is painted.
    QImage image(side, side, QImage::Format_RGB32);
    const QColor colour = categoryColor(categoryId);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient shade(0, 0, 0, side);
    shade.setColorAt(0, colour.lighter(118));
    shade.setColorAt(1, colour.darker(112));
    p.fillRect(image.rect(), shade);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(QRectF(80, 52, 96, 96));
    drawIcon(p, iconFor(categoryId, categoryName));
    drawName(p, name);
    p.end();
    return image;
}

QByteArray ProductImages::png(int productId, int categoryId, const QString &name, const QString &categoryName)
{
    // Everything that affects the picture is in the key, so a renamed or moved product gets a new
    // image while the old one ages out. Passing both names in one arg() call keeps a "%4" inside a
    // product name from being taken as a placeholder.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(productId).arg(categoryId).arg(name, categoryName);
    if (const QByteArray *cached = m_cache.object(key)) {
        return *cached;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    draw(categoryId, name, categoryName).save(&buffer, "PNG");
    buffer.close();
    // The cache takes ownership of the new object and counts its byte size against the capacity.
    // It may delete an entry at once if that is too large, so the local copy is returned rather
    // than the cached one.
    m_cache.insert(key, new QByteArray(bytes), bytes.size());
    return bytes;
}

QString ProductImages::path(int productId) { return QStringLiteral("/images/products/%1.png").arg(productId); }

int ProductImages::productIdOf(const QString &path)
{
    // At most nine digits are accepted, so the largest id, 999999999, fits an int. Zero and
    // leading zeros do not match, which leaves 0 free to mean that the path is not a product
    // image.
    static const QRegularExpression pattern(QStringLiteral("^/images/products/([1-9][0-9]{0,8})\\.png$"));
    const QRegularExpressionMatch match = pattern.match(path);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

}  // namespace vds
