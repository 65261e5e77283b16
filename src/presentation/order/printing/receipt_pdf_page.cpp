#include "presentation/order/printing/receipt_pdf_page.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

ReceiptPdfPage::ReceiptPdfPage(QImage image) : m_image(std::move(image)) {}

double ReceiptPdfPage::pageHeightMm() const
{
    return double(m_image.height()) * imageWidthMm / m_image.width() + 2 * edgeMarginMm;
}

QPageLayout ReceiptPdfPage::pageLayout() const
{
    // An exact match: a fuzzy one could swap the size for a nearby standard paper size.
    const QPageSize size(QSizeF(pageWidthMm, pageHeightMm()), QPageSize::Millimeter, QString(),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait,
                       QMarginsF(sideMarginMm, edgeMarginMm, sideMarginMm, edgeMarginMm), QPageLayout::Millimeter);
}

void ReceiptPdfPage::paint(QPainter &painter, const QPageLayout &layout, int resolution) const
{
    // Sized in millimetres rather than to the paint rectangle, which devices round to whole points.
    const qreal dotsPerMm = resolution / 25.4;
    const QSizeF size(imageWidthMm * dotsPerMm, imageWidthMm * dotsPerMm * m_image.height() / m_image.width());
    const QSizeF area = layout.paintRectPixels(resolution).size();
    const QRectF target(QPointF((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // PDF output would otherwise store the picture as JPEG, blurring text and the QR code.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(target, m_image);
}

QByteArray ReceiptPdfPage::toPdf(const QString &title) const
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setResolution(300);
        if (!writer.setPageLayout(pageLayout()))
            return {};
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        paint(painter, writer.pageLayout(), writer.resolution());
        if (!painter.end())
            return {};
    }
    return pdf;
}
