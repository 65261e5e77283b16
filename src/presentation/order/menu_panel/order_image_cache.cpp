/*
 * Takes a picture from web address to pixels in stages: request() starts a download, onFinished()
 * hands the bytes to the thread pool, and onDecoded() stores the picture or records the failure
 * and emits the matching signal. cover() derives a scaled, cropped pixmap for one size and keeps
 * it in QPixmapCache. Pool jobs work on their own copies and return through queued calls to the
 * application object, so the containers are touched only on the interface thread. Each job carries
 * the generation it started in, and its result is dropped once clear() has moved on.
 */
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmapCache>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

namespace {

// Runs on a pool thread, so it touches no member. Bytes that cannot be decoded give a null image,
// which onDecoded() treats as a failure.
QImage decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Scaling is set before read() so the reader can shrink while decoding: 2880x1440 becomes
    // 720x360. When the format does not report its size up front, the picture is decoded at full
    // size.
    if (size.isValid() && std::max(size.width(), size.height()) > OrderImageCache::maxDecodedSide)
        reader.setScaledSize(size.scaled(OrderImageCache::maxDecodedSide, OrderImageCache::maxDecodedSide,
                                         Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // Premultiplied ARGB is what the raster painter draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// Scaled to fill `pixels`, cropped to it around the centre.
QImage coverImage(const QImage &source, QSize pixels)
{
    // Expanding makes one side match and the other overshoot: a 400x200 source for 100x100 becomes
    // 200x100, and the crop starts at x = 50.
    const QImage scaled = source.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(QRect(QPoint((scaled.width() - pixels.width()) / 2, (scaled.height() - pixels.height()) / 2),
                             pixels));
}

// QPixmapCache is shared by the whole process, so the prefix keeps these entries apart from
// others; the size is in device pixels.
QString coverKey(const QString &url, QSize pixels)
{
    return QString(QStringLiteral("order-image|") + QString::number(pixels.width()) + u'x'
                   + QString::number(pixels.height()) + u'|' + url);
}

} // namespace

// Costs are counted in kilobytes, so the default capacity becomes 98,304 units.
OrderImageCache::OrderImageCache(QObject *parent) : QObject(parent), m_images(defaultCapacity / 1024)
{
    m_clock.start();
}

OrderImageCache::~OrderImageCache() = default;

OrderImageCache &OrderImageCache::shared()
{
    // Parented to the application so its replies are gone before the network stack is torn down.
    static QPointer<OrderImageCache> instance;
    // The QPointer turns null when the application object deletes the instance, so a later call
    // builds a new one.
    if (!instance)
        instance = new OrderImageCache(QCoreApplication::instance());
    return *instance;
}

OrderImageCache::State OrderImageCache::request(const QString &url)
{
    if (url.trimmed().isEmpty())
        return State::failed;
    if (m_images.contains(url))
        return State::ready;
    if (m_pending.contains(url))
        return State::loading;
    // A failure recorded at 5,000 ms is answered from here until 35,000 ms; after that the entry
    // goes and the address is fetched again.
    if (const auto failed = m_failedAt.constFind(url); failed != m_failedAt.constEnd()) {
        if (m_clock.elapsed() - *failed < failureRetryMs)
            return State::failed;
        m_failedAt.erase(failed);
    }
    const QUrl address(url.trimmed());
    // No signal is emitted for an unusable address; the caller learns of it from the return value.
    if (!address.isValid() || address.scheme().isEmpty()) {
        m_failedAt.insert(url, m_clock.elapsed());
        return State::failed;
    }
    // Every container and signal uses the address as the caller wrote it, untrimmed, so listeners
    // can compare it with their own.
    m_pending.insert(url);
    QNetworkRequest request(address);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = m_network.get(request);
    const quint64 generation = m_generation;
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, generation] {
        if (generation != m_generation) {
            reply->deleteLater();
            return;
        }
        onFinished(reply, url);
    });
    return State::loading;
}

void OrderImageCache::onFinished(QNetworkReply *reply, const QString &url)
{
    reply->deleteLater();
    // A null image sends network errors down the same path as undecodable bytes.
    if (reply->error() != QNetworkReply::NoError) {
        onDecoded(url, QImage());
        return;
    }
    const QByteArray bytes = reply->readAll();
    QPointer<OrderImageCache> guard(this);
    const quint64 generation = m_generation;
    QThreadPool::globalInstance()->start([guard, generation, url, bytes] {
        QImage image = decodePicture(bytes);
        // Back to the interface thread; the cache may be gone by then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, generation, url, image = std::move(image)] {
                if (guard && guard->m_generation == generation)
                    guard->onDecoded(url, image);
            },
            Qt::QueuedConnection);
    });
}

void OrderImageCache::onDecoded(const QString &url, const QImage &image)
{
    m_pending.remove(url);
    if (image.isNull()) {
        m_failedAt.insert(url, m_clock.elapsed());
        emit imageFailed(url);
        return;
    }
    // A 720x720 picture at four bytes a pixel costs 2,025, so the default capacity holds 48 of
    // them. The minimum of 1 keeps tiny pictures from being free.
    const qint64 kilobytes = std::max<qint64>(1, image.sizeInBytes() / 1024);
    m_images.insert(url, new QImage(image), kilobytes);
    if (m_images.contains(url))
        emit imageReady(url);
    else
        emit imageFailed(url); // larger than the whole cache
}

QImage OrderImageCache::image(const QString &url) const
{
    const QImage *found = m_images.object(url);
    return found ? *found : QImage();
}

QPixmap OrderImageCache::cover(const QString &url, QSize size, qreal devicePixelRatio)
{
    const QSize pixels = (QSizeF(size) * devicePixelRatio).toSize();
    if (pixels.isEmpty())
        return {};
    const QString key = coverKey(url, pixels);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    // The cache owns this image and may delete it on a later insert, so the pool job below takes
    // its own QImage, which shares the pixels.
    const QImage *source = m_images.object(url);
    if (!source)
        return {};
    // Small pictures are scaled at once; larger ones off the interface thread, so a page of new tiles
    // never waits for a dozen smooth scalings.
    const qint64 sourceArea = static_cast<qint64>(source->width()) * source->height();
    const qint64 targetArea = static_cast<qint64>(pixels.width()) * pixels.height();
    // For a 200x200 target, sources up to 80,000 pixels are scaled here; a 720x720 one (518,400)
    // goes to the pool.
    if (sourceArea <= 2 * targetArea) {
        pixmap = QPixmap::fromImage(coverImage(*source, pixels));
        pixmap.setDevicePixelRatio(devicePixelRatio);
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }
    // Repaints while the job runs end here instead of queueing the same scaling again.
    if (m_coverJobs.contains(key))
        return {};
    m_coverJobs.insert(key);
    QPointer<OrderImageCache> guard(this);
    const quint64 generation = m_generation;
    QThreadPool::globalInstance()->start([guard, generation, url, key, pixels, devicePixelRatio, image = *source] {
        QImage scaled = coverImage(image, pixels);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, generation, url, key, devicePixelRatio, scaled = std::move(scaled)] {
                // clear() has already emptied m_coverJobs, and the same key may since belong to a
                // newer job, so a stale result must not remove it.
                if (!guard || guard->m_generation != generation)
                    return;
                guard->m_coverJobs.remove(key);
                QPixmap result = QPixmap::fromImage(scaled);
                result.setDevicePixelRatio(devicePixelRatio);
                QPixmapCache::insert(key, result);
                emit guard->coverReady(url);
            },
            Qt::QueuedConnection);
    });
    return {};
}

void OrderImageCache::setCapacity(qint64 bytes)
{
    m_images.setMaxCost(std::max<qint64>(1, bytes / 1024));
}

void OrderImageCache::clear()
{
    // Running downloads and jobs are not aborted; the new number makes their results be ignored.
    // QPixmapCache::clear() below empties the process-wide cache, not just the covers.
    ++m_generation;
    m_images.clear();
    m_pending.clear();
    m_coverJobs.clear();
    m_failedAt.clear();
    QPixmapCache::clear();
}
