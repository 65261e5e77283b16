#pragma once

#include <QByteArray>
#include <QCache>
#include <QColor>
#include <QImage>
#include <QString>

namespace vds {

// Menu pictures for the demo: a tile in the colour of the product's category with a simple drawn icon
// and the product's name, as PNG. Made on first request and kept (a 20,000-product menu never draws
// pictures nobody looks at). Drawing text needs a QGuiApplication.
class ProductImages {
public:
    static constexpr int side = 256;

    explicit ProductImages(qint64 capacityBytes = 32LL * 1024 * 1024);

    // The PNG of one product; the same arguments give the same bytes from the cache.
    QByteArray png(int productId, int categoryId, const QString &name, const QString &categoryName);

    // One colour per category, spread around the colour wheel.
    static QColor categoryColor(int categoryId);
    static QImage draw(int categoryId, const QString &name, const QString &categoryName);

    // The address path of a product's picture, and the product id in such a path (0: not one).
    static QString path(int productId);
    static int productIdOf(const QString &path);

private:
    QCache<QString, QByteArray> m_cache;
};

}  // namespace vds
