#pragma once

#include <QCache>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

class QNetworkReply;

// Decoded pictures by web address, shared by every picture on screen (product tiles, cart lines, the
// avatar). One long-lived network manager downloads them; decoding runs on the thread pool so a page of
// new pictures never stalls the interface. Each address is fetched once at a time; a failure is
// remembered for a while so painting does not keep asking for a broken address.
class OrderImageCache : public QObject
{
    Q_OBJECT
public:
    enum class State { loading, ready, failed };

    explicit OrderImageCache(QObject *parent = nullptr);
    ~OrderImageCache() override;

    // The instance every widget of the process uses.
    static OrderImageCache &shared();

    // Where the address stands; starts a download when the picture is neither cached nor on its way.
    // An empty address is failed at once.
    State request(const QString &url);
    // The decoded picture, or a null image when it is not cached.
    QImage image(const QString &url) const;
    // The picture scaled to fill `size` and cropped to it (centred), cached per size. Null while it is
    // not ready: a large picture is scaled on the thread pool and coverReady follows.
    QPixmap cover(const QString &url, QSize size, qreal devicePixelRatio = 1.0);

    // Decoded bytes kept before the least recently used pictures are dropped.
    void setCapacity(qint64 bytes);
    void clear();

    // Longest side a picture is decoded to: tiles and thumbnails never need more.
    static constexpr int maxDecodedSide = 720;
    static constexpr qint64 defaultCapacity = 96ll * 1024 * 1024;
    static constexpr qint64 failureRetryMs = 30000;

signals:
    void imageReady(const QString &url);
    void imageFailed(const QString &url);
    void coverReady(const QString &url);

private:
    void onFinished(QNetworkReply *reply, const QString &url);
    void onDecoded(const QString &url, const QImage &image);

    QNetworkAccessManager m_network;
    QCache<QString, QImage> m_images;
    QSet<QString> m_pending;
    QSet<QString> m_coverJobs; // cover keys being scaled
    QHash<QString, qint64> m_failedAt; // ms on m_clock
    QElapsedTimer m_clock;
    quint64 m_generation = 0; // bumped by clear(): late decodes of an older generation are dropped
};
