/*
 * Paints a whole product tile with a painter the caller supplies, and works out its price text.
 * The paint method first fills the tile and its picture area, then lays text down from the top and
 * the price row up from the bottom, and gives the description whatever height is left between
 * them. The picture comes from the image cache, which is asked again on each paint; a tile still
 * waiting for it shows a spinner and reports that back, so the caller can schedule another
 * repaint. Apart from the shared fonts, nothing is remembered between calls.
 */
#include "presentation/order/menu_panel/menu_product_card.h"

#include "core/localization/money_text.h"
#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "domain/pricing/order_tax_calculator.h"
#include "presentation/order/menu_panel/menu_panel_style.h"
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

QString cardMoney(double amount)
{
    return MoneyText::format(amount);
}

struct CardFonts
{
    QFont category = MenuPanelStyle::font(10.5, QFont::DemiBold);
    QFont name = MenuPanelStyle::font(14, QFont::Bold);
    QFont description = MenuPanelStyle::font(12);
    QFont options = MenuPanelStyle::font(11, QFont::DemiBold);
    QFont price = MenuPanelStyle::font(15, QFont::Bold);
    QFont tax = MenuPanelStyle::font(11);
};

const CardFonts &fonts()
{
    // Built on the first call and then shared, since thousands of tiles use the same fonts. The
    // first call needs a running application, because the sizes are converted at the primary
    // screen's density, and that conversion is not repeated later.
    static const CardFonts cardFonts;
    return cardFonts;
}

// Up to `maxLines` lines of wrapped text, the last one elided.
void drawWrapped(QPainter &painter, const QRectF &box, const QString &text, const QFont &font, int maxLines,
                 Qt::LayoutDirection direction)
{
    // The layout object serves just to find the line breaks; the text itself is drawn with the
    // painter's current font. The caller must therefore have set that same font and the pen on the
    // painter beforehand.
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = box.top();
    const int flags = MenuPanelStyle::startTextFlags(direction) | Qt::AlignTop;
    for (int line = 0; line < maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        // The width has to be set before the line's start and length are read, since it decides
        // where the line breaks.
        textLine.setLineWidth(box.width());
        const bool last = line + 1 == maxLines;
        // The last permitted line takes all the remaining text rather than its own wrapped part,
        // so that eliding it shows an ellipsis when something is left over. With two lines allowed
        // and text that would wrap to four, the second piece holds lines two to four and is cut to
        // the box width.
        QString piece = text.mid(textLine.textStart(), last ? -1 : textLine.textLength());
        if (last)
            piece = metrics.elidedText(piece.simplified(), Qt::ElideRight, box.width());
        painter.drawText(QRectF(box.left(), y, box.width(), metrics.height()), flags, piece.trimmed());
        y += metrics.lineSpacing();
    }
    layout.endLayout();
}

// The picture area: the tile's top with its two top corners rounded.
QPainterPath pictureShape(const QRectF &area, double radius)
{
    QPainterPath path;
    path.moveTo(area.left(), area.bottom());
    path.lineTo(area.left(), area.top() + radius);
    // Qt measures angles counter-clockwise from three o'clock, so a sweep of -90 from 180 runs
    // clockwise from the left edge up to the top edge. The second arc goes on from 90 down to the
    // right edge in the same way.
    path.arcTo(QRectF(area.left(), area.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(area.right() - radius, area.top());
    path.arcTo(QRectF(area.right() - 2 * radius, area.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(area.right(), area.bottom());
    path.closeSubpath();
    return path;
}

void drawPictureArea(QPainter &painter, const QRectF &area, double radius, const MenuProductEntity &product,
                     OrderImageCache &images, bool &loading)
{
    // Filling the shape (rather than clipping to it) keeps a page of tiles cheap to paint.
    const QPainterPath shape = pictureShape(area, radius);
    // The grey goes down first in all cases, so it backs the spinner and the missing-picture
    // glyph, and also shows while a ready picture has no scaled cover yet.
    painter.fillPath(shape, AppColors::color(MenuPanelStyle::warmGrey));
    const QString url = product.imageUrl.trimmed();
    // The flag passed as loading is raised below but not lowered here, so the caller has to start
    // it at false.
    const OrderImageCache::State state = images.request(url);
    if (state == OrderImageCache::State::ready) {
        // Null while the picture is scaled for this size; the grid repaints when it is.
        const QPixmap cover = images.cover(url, area.size().toSize(), painter.device()->devicePixelRatioF());
        if (!cover.isNull()) {
            QBrush brush(cover);
            // A pixmap brush is anchored at the painter's origin, not at the shape being filled.
            // Without this shift the picture would be offset by the tile's position in the grid.
            brush.setTransform(QTransform::fromTranslate(area.left(), area.top()));
            painter.fillPath(shape, brush);
        }
    } else if (state == OrderImageCache::State::loading) {
        loading = true;
        // The spinner turns with the clock, so each repaint shows it further on.
        const QRectF spinner(area.center() - QPointF(9, 9), QSizeF(18, 18));
        painter.setPen(QPen(AppColors::color(AppColors::spinnerTrack), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(spinner.adjusted(1, 1, -1, -1));
        painter.setPen(QPen(AppColors::color(AppColors::primary), 2, Qt::SolidLine, Qt::RoundCap));
        // One turn takes a second: 250 ms into it the angle is 90, so the arc starts at three
        // o'clock instead of twelve. drawArc counts in sixteenths of a degree, and the negative
        // span of 100 degrees runs clockwise.
        const int angle = static_cast<int>((QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000);
        painter.drawArc(spinner.adjusted(1, 1, -1, -1), (90 - angle) * 16, -100 * 16);
    } else {
        // The glyph takes 40 % of the picture height, 48 pixels for a height of 120, and at least
        // 1 so that a tiny tile still yields a valid font size.
        const int side = std::max(1, qRound(0.4 * area.height()));
        painter.setFont(AppIcons::font(side));
        painter.setPen(AppColors::color(MenuPanelStyle::mutedIcon));
        painter.drawText(area, Qt::AlignCenter | Qt::TextForceLeftToRight, QStringLiteral("image_not_supported"));
    }
    // A light fade at the bottom of the picture.
    const QRectF band(area.left(), area.bottom() - area.height() * 0.35, area.width(), area.height() * 0.35);
    // The band is a plain rectangle, which fits because it covers the lowest 35 % of the area,
    // where the shape normally has square sides. It runs from transparent to an alpha of 28 out of
    // 255.
    QLinearGradient fade(band.topLeft(), band.bottomLeft());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, 28));
    painter.fillRect(band, fade);
}

} // namespace

QString MenuProductCard::priceText(const MenuProductEntity &product, std::optional<int> channelId)
{
    // The starting price for the channel is used when there is one; otherwise the product's own
    // price stands in. The "from" wording is decided separately, by showsFromPrice for the same
    // channel.
    const double amount = product.startingPriceFor(channelId).value_or(product.price);
    const QString text = cardMoney(amount);
    return product.showsFromPrice(channelId) ? S::productFromPrice(text) : text;
}

bool MenuProductCard::paint(QPainter &painter, const QRectF &tile, const MenuProductEntity &product,
                            const Context &context, Interaction interaction, OrderImageCache &images,
                            Qt::LayoutDirection direction)
{
    const CardFonts &f = fonts();
    const bool rtl = direction == Qt::RightToLeft;
    // The geometry follows `direction`; the flags keep the painter's own direction out of it.
    const int start = MenuPanelStyle::startTextFlags(direction);
    // The pen, brush, font and render hints change many times below. The restore at the single
    // exit hands the painter back as it came, which matters because the view uses one painter for
    // many tiles.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    QPainterPath shape;
    // The half-pixel inset puts the centre of the one-pixel border on pixel centres, so it is
    // drawn sharp and stays inside the tile.
    shape.addRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(shape, AppColors::color(AppColors::white));

    // Picture, clipped to the tile's rounded top.
    bool loading = false;
    // The picture may take at most 60 % of the tile, which keeps room for text on short tiles:
    // with a requested height of 120, a tile 180 high gets 108.
    const double imageHeight = std::min(context.imageHeight, tile.height() * 0.6);
    const QRectF pictureArea(tile.left(), tile.top(), tile.width(), imageHeight);
    drawPictureArea(painter, pictureArea, radius, product, images, loading);

    if (product.isFavorite) {
        const QRectF badge(rtl ? tile.right() - 10 - 26 : tile.left() + 10, tile.top() + 10, 26, 26);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 235));
        painter.drawEllipse(badge);
        painter.setFont(AppIcons::font(16));
        painter.setPen(AppColors::color(AppColors::error));
        painter.drawText(badge, Qt::AlignCenter | Qt::TextForceLeftToRight, QStringLiteral("favorite"));
    }

    // Text area: label, name, description from the top; divider and price row from the bottom.
    const QRectF text = QRectF(tile.left(), pictureArea.bottom(), tile.width(), tile.bottom() - pictureArea.bottom())
                            .adjusted(padding, 10, -padding, -10);
    // From here y is the running top of the next text line. It moves on by the height of the
    // category and the name plus 2 each, and what it holds afterwards is where the description
    // begins.
    double y = text.top();
    const QFontMetricsF categoryMetrics(f.category);
    painter.setFont(f.category);
    painter.setPen(QColor::fromRgba(product.color));
    const QString label = product.localizedCategoryLabel(AppLanguage::current()).toUpper();
    painter.drawText(QRectF(text.left(), y, text.width(), categoryMetrics.height()), start | Qt::AlignVCenter,
                     categoryMetrics.elidedText(label, Qt::ElideRight, text.width()));
    y += categoryMetrics.height() + 2;

    const QFontMetricsF nameMetrics(f.name);
    painter.setFont(f.name);
    painter.setPen(AppColors::color(AppColors::textMain));
    painter.drawText(QRectF(text.left(), y, text.width(), nameMetrics.height()), start | Qt::AlignVCenter,
                     nameMetrics.elidedText(product.localizedName(AppLanguage::current()), Qt::ElideRight, text.width()));
    y += nameMetrics.height() + 2;

    const QFontMetricsF priceMetrics(f.price);
    const double rowHeight = priceMetrics.height();
    // Anchored to the bottom of the text area, so prices line up across a row of tiles whatever
    // the length of the texts above.
    const QRectF priceRow(text.left(), text.bottom() - rowHeight, text.width(), rowHeight);

    // Price row: price and tax note at the start, "Options" at the end. A note that does not fit beside
    // the price gets its own line above the row rather than being cut.
    const QString price = priceText(product, context.channelId);
    const QString tax = context.pricesIncludeTax ? S::orderInclTax() : S::orderExclTax();
    const double priceWidth = priceMetrics.horizontalAdvance(price);
    const bool needsOptions = product.needsConfiguration(context.channelId);
    const QFontMetricsF optionsMetrics(f.options);
    const QString options = S::productHasOptions();
    // The 14 is the pill's inner room, 7 on each side of the label. Capping it at half the width
    // keeps space for the price when the translated label is long.
    const double optionsWidth = needsOptions ? std::min(optionsMetrics.horizontalAdvance(options) + 14, text.width() / 2) : 0;
    const double room = text.width() - optionsWidth - (optionsWidth > 0 ? 6 : 0);
    const double shownPriceWidth = std::min(priceWidth, room);
    const QFontMetricsF taxMetrics(f.tax);
    const double taxWidth = taxMetrics.horizontalAdvance(tax) + 1;
    // With a text width of 200 and a pill of 70, room is 200 - 70 - 6 = 124. A price of 50 then
    // leaves 68, so a note 60 wide stays beside it, while one 75 wide moves to its own line above.
    const bool taxBeside = taxWidth <= room - shownPriceWidth - 6;
    const QRectF taxBox = taxBeside
        ? QRectF(rtl ? priceRow.right() - shownPriceWidth - 6 - taxWidth : priceRow.left() + shownPriceWidth + 6,
                 priceRow.top(), taxWidth, rowHeight)
        : QRectF(text.left(), priceRow.top() - 3 - taxMetrics.height(), text.width(), taxMetrics.height());
    // The divider sits above whichever is higher, the price row or the moved tax note, so a note
    // on its own line takes its height from the description.
    const double dividerY = (taxBeside ? priceRow.top() : taxBox.top()) - 7;

    const QString description = product.localizedDescription(AppLanguage::current());
    if (!description.isEmpty()) {
        const QFontMetricsF descriptionMetrics(f.description);
        // Counts whole lines that fit above the divider with 5 to spare, two at most. With 40
        // pixels left and a line spacing of 15, 35 / 15 gives 2; with 25 left it gives 1. When the
        // texts above have used up the space the result is zero or negative and the description is
        // dropped.
        const int lines = std::min(2, static_cast<int>((dividerY - 5 - y) / descriptionMetrics.lineSpacing()));
        if (lines > 0) {
            painter.setFont(f.description);
            painter.setPen(AppColors::color(AppColors::textSecondary));
            drawWrapped(painter, QRectF(text.left(), y, text.width(), dividerY - y), description, f.description, lines,
                        direction);
        }
    }

    painter.setPen(QPen(AppColors::color(AppColors::border), 1));
    painter.drawLine(QPointF(text.left(), dividerY), QPointF(text.right(), dividerY));

    if (needsOptions) {
        // The pill takes the end side, opposite the price, and is centred on the price row with a
        // fixed height of 20.
        const QRectF pill(rtl ? priceRow.left() : priceRow.right() - optionsWidth,
                          priceRow.center().y() - 10, optionsWidth, 20);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(AppColors::primary, 0.12));
        painter.drawRoundedRect(pill, 10, 10);
        painter.setFont(f.options);
        painter.setPen(AppColors::color(AppColors::primary));
        painter.drawText(pill, Qt::AlignCenter | MenuPanelStyle::directionTextFlag(direction), optionsMetrics.elidedText(options, Qt::ElideRight, optionsWidth - 8));
    }
    painter.setFont(f.price);
    painter.setPen(AppColors::color(AppColors::primary));
    // Shortens the price only when it is wider than the room beside the pill; shownPriceWidth was
    // limited to the same room, so the text and its box agree.
    const QString shownPrice = priceMetrics.elidedText(price, Qt::ElideRight, room);
    painter.drawText(QRectF(rtl ? priceRow.right() - shownPriceWidth : priceRow.left(), priceRow.top(), shownPriceWidth + 1,
                            rowHeight),
                     start | Qt::AlignVCenter, shownPrice);
    painter.setFont(f.tax);
    painter.setPen(AppColors::color(AppColors::textSecondary));
    painter.drawText(taxBox, start | Qt::AlignVCenter, taxMetrics.elidedText(tax, Qt::ElideRight, taxBox.width()));

    // Border, and the hover / press tint.
    const QPainterPath border = shape;
    if (interaction != Interaction::none) {
        // Tinting comes after all the content, so picture and texts darken together, and the
        // border is stroked last to keep its own colour on top.
        painter.fillPath(shape, AppColors::inkOverlay(interaction == Interaction::pressed ? AppColors::Ink::pressed
                                                                                          : AppColors::Ink::hover));
        painter.strokePath(border, QPen(AppColors::orderHoverBorder(), 1.5));
    } else {
        painter.strokePath(border, QPen(AppColors::color(AppColors::border), 1));
    }
    painter.restore();
    return loading;
}
