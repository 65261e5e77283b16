/*
 * Lays out a page by moving a vertical cursor, m_y, down as blocks are added, and paints it later
 * in one pass. Each add call measures its block, stores a closure with a fixed page position, and
 * advances the cursor by the block's height. The image height comes from the final cursor, so
 * render() covers just the blocks added before it is called. Reading direction is resolved into
 * left and right positions while adding; painting no longer looks at it.
 */
#include "presentation/order/printing/print_document.h"

#include "core/theme/app_fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <qrcodegen/qrcodegen.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Stands in for no limit when wrapping is off; such a line is then measured by its natural width,
// not by this one.
constexpr qreal unboundedLineWidth = 100000;

struct TextBlock
{
    // Shared because the paint closures are kept in std::function, which requires copyable
    // callables, and a QTextLayout cannot be copied.
    std::shared_ptr<QTextLayout> layout;
    qreal width = 0;
    qreal height = 0;

    void paint(QPainter &painter, QPointF topLeft) const { layout->draw(&painter, topLeft); }
};

// Lays `text` out in lines of `lineWidth` (one unbounded line when not wrapping). Each line box is
// pixelSize × lineHeight high and shares its extra height above and below the glyphs in proportion to
// the font's ascent and descent.
TextBlock layOutText(const QString &text, const PrintTextStyle &style, Qt::LayoutDirection direction,
                     bool wrap, qreal lineWidth, Qt::Alignment alignment)
{
    TextBlock block;
    block.layout = std::make_shared<QTextLayout>(text, PrintDocument::font(style));
    // AlignAbsolute stops Qt from mirroring left and right in right-to-left text. The callers have
    // already chosen the physical side, so a second flip would undo their choice.
    QTextOption option(alignment | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    block.layout->setTextOption(option);
    block.layout->setCacheEnabled(true);

    const qreal lineBox = style.pixelSize * style.lineHeight;
    qreal y = 0;
    qreal natural = 0;
    block.layout->beginLayout();
    for (QTextLine line = block.layout->createLine(); line.isValid(); line = block.layout->createLine()) {
        line.setLineWidth(wrap ? lineWidth : unboundedLineWidth);
        const qreal glyphHeight = line.ascent() + line.descent();
        // Scales the ascent by box height over glyph height. With 16 pixels at 1.3 the box is
        // 20.8; an ascent of 15 and a descent of 5 put the baseline at 15.6, so the line moves
        // down 0.6 and 0.2 is left below. When the font reports no height, the baseline is the
        // bottom of the box, which avoids dividing by zero.
        const qreal baseline = glyphHeight > 0 ? line.ascent() * lineBox / glyphHeight : lineBox;
        line.setPosition(QPointF(0, y + baseline - line.ascent()));
        natural = std::max(natural, line.naturalTextWidth());
        y += lineBox;
    }
    block.layout->endLayout();
    block.width = wrap ? lineWidth : natural;
    block.height = y;
    return block;
}

TextBlock singleLine(const QString &text, const PrintTextStyle &style, Qt::LayoutDirection direction)
{
    // Must stay left-aligned in both directions: the line is laid out in the huge unbounded width,
    // and right alignment would push its glyphs far off the page. Callers place the block by its
    // width instead.
    return layOutText(text, style, direction, false, 0, Qt::AlignLeft);
}

Qt::Alignment startAlignment(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
}

// A vertical stack of wrapped text parts, each aligned the same way.
struct TextStack
{
    std::vector<std::pair<qreal, TextBlock>> parts; // top offset and block
    qreal height = 0;

    void paint(QPainter &painter, QPointF topLeft) const
    {
        for (const auto &[offset, block] : parts)
            block.paint(painter, topLeft + QPointF(0, offset));
    }
};

TextStack stackParts(const QList<PrintTextPart> &parts, qreal width, Qt::LayoutDirection direction,
                     Qt::Alignment alignment)
{
    TextStack stack;
    for (const PrintTextPart &part : parts) {
        // The gap counts for the first part too, so it becomes part of the stack's height and
        // shifts the vertical centring of the row.
        stack.height += part.gapBefore;
        TextBlock block = layOutText(part.text, part.style, direction, true, width, alignment);
        const qreal top = stack.height;
        stack.height += block.height;
        stack.parts.emplace_back(top, std::move(block));
    }
    return stack;
}

} // namespace

PrintDocument::PrintDocument(int width, QMargins margins, Qt::LayoutDirection direction)
    : m_width(width), m_margins(margins), m_direction(direction), m_y(margins.top())
{
    // The fonts are registered before any block is added, because blocks are measured with the app
    // font as soon as they arrive.
    registerAppFonts();
}

QFont PrintDocument::font(const PrintTextStyle &style)
{
    QFont font(QString::fromLatin1(appFontFamily));
    font.setPixelSize(style.pixelSize);
    font.setWeight(style.weight);
    return font;
}

QString PrintDocument::leftToRight(const QString &text)
{
    return QString(QChar(0x2066) + text + QChar(0x2069)); // left-to-right isolate … pop directional isolate
}

// Only stores the item, with its origin in page coordinates; the caller has to move m_y past the
// block itself.
void PrintDocument::add(QPointF origin, std::function<void(QPainter &, QPointF)> paint)
{
    m_items.push_back({origin, std::move(paint)});
}

void PrintDocument::addGap(qreal height)
{
    m_y += height;
}

void PrintDocument::addText(const QString &text, const PrintTextStyle &style, Align align)
{
    const Qt::Alignment alignment = align == Align::center ? Qt::AlignHCenter : startAlignment(m_direction);
    TextBlock block = layOutText(text, style, m_direction, true, contentWidth(), alignment);
    // Taken before the block is moved into the closure below.
    const qreal height = block.height;
    add(QPointF(left(), m_y), [block = std::move(block)](QPainter &painter, QPointF at) { block.paint(painter, at); });
    m_y += height;
}

void PrintDocument::addPairRow(const QString &label, const QString &value, const PrintTextStyle &labelStyle,
                               const PrintTextStyle &valueStyle, qreal verticalMargin, qreal spacing)
{
    const qreal rowWidth = contentWidth();
    TextBlock valueBlock = singleLine(value, valueStyle, m_direction);
    const qreal maxValueWidth = std::max<qreal>(0, rowWidth - spacing);
    // The value is measured first, and the label gets what remains. In a row of 264 with spacing
    // 8, a value 100 wide keeps scale 1 and leaves 156 for the label; one 320 wide is scaled by
    // 0.8 to 256 and leaves 0. The zero-width test guards the division.
    const qreal scale = valueBlock.width > maxValueWidth && valueBlock.width > 0 ? maxValueWidth / valueBlock.width : 1.0;
    const qreal valueWidth = valueBlock.width * scale;
    const qreal valueHeight = valueBlock.height * scale;

    const qreal labelSpace = std::max<qreal>(0, rowWidth - valueWidth - spacing);
    const QString shownLabel = QFontMetricsF(font(labelStyle)).elidedText(label, Qt::ElideRight, labelSpace);
    TextBlock labelBlock = singleLine(shownLabel, labelStyle, m_direction);
    // Capped because the laid-out text can come out slightly wider than the space it was elided
    // to, which would shift a right-to-left label over the spacing.
    const qreal labelWidth = std::min(labelBlock.width, labelSpace);

    const qreal rowHeight = std::max(labelBlock.height, valueHeight);
    const qreal top = m_y + verticalMargin;
    const bool rtl = m_direction == Qt::RightToLeft;
    const qreal labelX = rtl ? left() + rowWidth - labelWidth : left();
    const qreal valueX = rtl ? left() : left() + rowWidth - valueWidth;

    const qreal labelTop = top + (rowHeight - labelBlock.height) / 2;
    add(QPointF(labelX, labelTop), [block = std::move(labelBlock)](QPainter &painter, QPointF at) {
        block.paint(painter, at);
    });
    const qreal valueTop = top + (rowHeight - valueHeight) / 2;
    add(QPointF(valueX, valueTop), [block = std::move(valueBlock), scale](QPainter &painter, QPointF at) {
        // Scaling happens around the value's own top-left corner after the move to it; save and
        // restore keep the transform from reaching the items painted next.
        painter.save();
        painter.translate(at);
        painter.scale(scale, scale);
        block.paint(painter, QPointF(0, 0));
        painter.restore();
    });
    m_y = top + rowHeight + verticalMargin;
}

void PrintDocument::addRule(int thickness)
{
    // Text heights are fractional, and antialiasing would smear an edge that falls between pixels
    // into grey. A cursor at 41.6 gives a rule starting at 42, and with thickness 2 the next block
    // begins at 44.
    const qreal top = std::round(m_y);
    const qreal width = contentWidth();
    add(QPointF(left(), top), [width, thickness](QPainter &painter, QPointF at) {
        painter.fillRect(QRectF(at, QSizeF(width, thickness)), Qt::black);
    });
    m_y = top + thickness;
}

void PrintDocument::addQrCode(const QString &text, int size, int margin)
{
    // Encoding happens while adding, not while painting, so a text that is too long throws before
    // an item is stored or the cursor moves.
    const QByteArray utf8 = text.toUtf8();
    // The smallest version that holds the text, at level L exactly (no boosting); too long a text
    // throws qrcodegen::data_too_long, a std::length_error.
    const qrcodegen::QrCode code = qrcodegen::QrCode::encodeSegments(
        qrcodegen::QrSegment::makeSegments(utf8.constData()), qrcodegen::QrCode::Ecc::LOW,
        qrcodegen::QrCode::MIN_VERSION, qrcodegen::QrCode::MAX_VERSION, -1, false);
    const qreal top = std::round(m_y);
    const qreal x = std::round(left() + (contentWidth() - size) / 2);
    add(QPointF(x, top), [code, size, margin](QPainter &painter, QPointF at) {
        const int modules = code.getSize();
        // The modules share this width through rounded edges. With 100 pixels and 21 modules the
        // edges fall at 0, 5, 10, 14 and so on up to exactly 100, so neighbours may differ by one
        // pixel but leave no gaps. It should not be smaller than the module count, or some edges
        // coincide and those modules vanish.
        const int inner = size - 2 * margin;
        // Module edges on whole pixels: every module is solid and the code keeps its exact size.
        const auto edge = [&](int index) { return margin + static_cast<int>(std::lround(double(index) * inner / modules)); };
        painter.fillRect(QRectF(at, QSizeF(size, size)), Qt::white);
        for (int row = 0; row < modules; ++row) {
            for (int column = 0; column < modules; ++column) {
                if (!code.getModule(column, row))
                    continue;
                const int x0 = edge(column);
                const int y0 = edge(row);
                painter.fillRect(QRectF(at.x() + x0, at.y() + y0, edge(column + 1) - x0, edge(row + 1) - y0), Qt::black);
            }
        }
    });
    m_y = top + size;
}

void PrintDocument::addColumnsRow(const QList<PrintTextPart> &startParts, const PrintTextPart &endPart,
                                  qreal endWidth, qreal spacing, qreal padding)
{
    // With a content width of 264, an end column of 60 and spacing 8, the start column gets 196.
    // The end column then begins 204 from the left margin, or, right to left, the start column
    // begins at 68.
    const qreal startWidth = std::max<qreal>(0, contentWidth() - endWidth - spacing);
    TextStack start = stackParts(startParts, startWidth, m_direction, startAlignment(m_direction));
    TextStack end = stackParts({endPart}, endWidth, m_direction, Qt::AlignHCenter);
    const qreal rowHeight = std::max(start.height, end.height);
    const qreal top = m_y + padding;
    const bool rtl = m_direction == Qt::RightToLeft;
    const qreal startX = rtl ? left() + endWidth + spacing : left();
    const qreal endX = rtl ? left() : left() + startWidth + spacing;

    const qreal startTop = top + (rowHeight - start.height) / 2;
    add(QPointF(startX, startTop), [stack = std::move(start)](QPainter &painter, QPointF at) { stack.paint(painter, at); });
    const qreal endTop = top + (rowHeight - end.height) / 2;
    add(QPointF(endX, endTop), [stack = std::move(end)](QPainter &painter, QPointF at) { stack.paint(painter, at); });
    m_y = top + rowHeight + padding;
}

int PrintDocument::height() const
{
    // Rounded up so that a fractional last row is not cut off.
    return static_cast<int>(std::ceil(m_y + m_margins.bottom()));
}

QImage PrintDocument::render() const
{
    QImage image(m_width, height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    for (const Item &item : m_items)
        item.paint(painter, item.origin);
    painter.end();
    // Black on white needs one channel: a quarter of the bytes to encode, store and pass on. The
    // painting is grey only, so any channel is the grey value.
    QImage gray(image.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes: a grey
        // row 281 pixels wide takes up 284.
        uchar *to = gray.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            to[x] = static_cast<uchar>(qGreen(from[x]));
    }
    return gray;
}
