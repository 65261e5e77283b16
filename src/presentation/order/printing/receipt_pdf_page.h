#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QString>

class QPainter;

// The one page a receipt is printed on: 72 mm wide, with 5 mm side margins and 2 mm top and bottom
// margins, as high as the image needs once it is scaled to the 62 mm between the side margins.
class ReceiptPdfPage
{
public:
    static constexpr double pageWidthMm = 72;
    static constexpr double imageWidthMm = 62;
    static constexpr double sideMarginMm = 5;
    static constexpr double edgeMarginMm = 2; // top and bottom

    // `image` must not be empty.
    explicit ReceiptPdfPage(QImage image);

    const QImage &image() const { return m_image; }
    double pageHeightMm() const;
    QPageLayout pageLayout() const;
    // Draws the image 62 mm wide, centred inside the margins of `layout`, on a device of `resolution`
    // dots per inch whose painter starts at the top-left corner inside the margins.
    void paint(QPainter &painter, const QPageLayout &layout, int resolution) const;
    // The page as a PDF document; empty when writing fails.
    QByteArray toPdf(const QString &title) const;

private:
    QImage m_image;
};
