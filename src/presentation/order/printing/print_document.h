#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

struct PrintTextStyle
{
    int pixelSize = 16;
    QFont::Weight weight = QFont::Medium;
    qreal lineHeight = 1.3; // line box as a multiple of the pixel size
};

// A piece of a column: text with the space above it.
struct PrintTextPart
{
    QString text;
    PrintTextStyle style;
    qreal gapBefore = 0;
};

// A paper document laid out top to bottom at a fixed width in the app font, black on white. Blocks
// are measured when added and painted once the height is known; "start" and "end" follow the
// reading direction, so the same calls lay out English left to right and Arabic right to left.
class PrintDocument
{
public:
    enum class Align { start, center };

    PrintDocument(int width, QMargins margins, Qt::LayoutDirection direction);

    void addGap(qreal height);
    // Wraps over as many lines as it needs.
    void addText(const QString &text, const PrintTextStyle &style, Align align);
    // Label at the start, value at the end, `spacing` apart on one line: the value keeps its natural
    // width up to the row width minus the spacing and is shrunk beyond that; the label gets the rest
    // and is cut with an ellipsis.
    void addPairRow(const QString &label, const QString &value, const PrintTextStyle &labelStyle,
                    const PrintTextStyle &valueStyle, qreal verticalMargin = 2, qreal spacing = 8);
    // A full-width black line, kept on whole pixel rows so it stays one solid line.
    void addRule(int thickness);
    // `size` square including a white margin of `margin`, square modules, error correction L.
    // Throws std::length_error when the text does not fit in any QR version.
    void addQrCode(const QString &text, int size, int margin);
    // Two columns: the start one fills the row and stacks its parts (start-aligned, wrapping); the
    // end one is `endWidth` wide with its text centred, `spacing` after the start column. Both are
    // centred vertically in the row, which has `padding` above and below.
    void addColumnsRow(const QList<PrintTextPart> &startParts, const PrintTextPart &endPart, qreal endWidth,
                       qreal spacing, qreal padding);

    int width() const { return m_width; }
    qreal contentWidth() const { return m_width - m_margins.left() - m_margins.right(); }
    // The laid-out height including the bottom margin, in whole pixels.
    int height() const;
    // White background, one pixel per logical pixel, in shades of grey.
    QImage render() const;

    static QFont font(const PrintTextStyle &style);
    // Keeps a run of numbers and signs in left-to-right order inside right-to-left text, so an
    // amount reads "-$3.55" and a date "2024-05-07  13:45" in Arabic too.
    static QString leftToRight(const QString &text);

private:
    struct Item
    {
        QPointF origin;
        std::function<void(QPainter &, QPointF)> paint; // given the item's top-left corner
    };

    qreal left() const { return m_margins.left(); }
    void add(QPointF origin, std::function<void(QPainter &, QPointF)> paint);

    int m_width;
    QMargins m_margins;
    Qt::LayoutDirection m_direction;
    qreal m_y;
    std::vector<Item> m_items;
};
