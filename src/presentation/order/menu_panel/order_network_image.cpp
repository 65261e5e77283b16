/*
 * Shows the picture of one web address, cropped to fill the widget, with a spinner while it loads
 * and an icon when it fails. setUrl() asks the shared cache through refresh(), and the cache's
 * signals later move the status on. paintEvent() draws by that status and takes the scaled picture
 * from the cache each time, so the widget keeps no pixels itself.
 */
#include "presentation/order/menu_panel/order_network_image.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/widgets/app_loading.h"
#include "presentation/order/menu_panel/menu_panel_style.h"
#include "presentation/order/menu_panel/order_image_cache.h"

#include <QPainter>
#include <QPainterPath>

OrderNetworkImage::OrderNetworkImage(QWidget *parent) : QWidget(parent), m_spinner(new AppLoading(18, this))
{
    setObjectName(QStringLiteral("orderNetworkImage"));
    m_spinner->setObjectName(QStringLiteral("orderNetworkImageSpinner"));
    m_spinner->setStrokeWidth(2);
    m_spinner->hide();
    // The cache signals every widget about every address, so each handler first compares the
    // address with its own; one that arrives for an earlier address is ignored.
    OrderImageCache &cache = OrderImageCache::shared();
    connect(&cache, &OrderImageCache::imageReady, this, [this](const QString &url) {
        if (url == m_url)
            setStatus(Status::loaded);
    });
    connect(&cache, &OrderImageCache::imageFailed, this, [this](const QString &url) {
        if (url == m_url)
            setStatus(Status::failed);
    });
    connect(&cache, &OrderImageCache::coverReady, this, [this](const QString &url) {
        if (url == m_url)
            update();
    });
}

OrderNetworkImage::~OrderNetworkImage() = default;

void OrderNetworkImage::setUrl(const QString &url)
{
    // Setting the same address again does nothing unless it failed; then it asks once more, and
    // the cache decides whether its retry delay has passed.
    if (url == m_url && m_status != Status::failed)
        return;
    m_url = url;
    refresh();
}

void OrderNetworkImage::refresh()
{
    switch (OrderImageCache::shared().request(m_url)) {
    case OrderImageCache::State::ready:
        setStatus(Status::loaded);
        break;
    case OrderImageCache::State::loading:
        setStatus(Status::loading);
        break;
    case OrderImageCache::State::failed:
        setStatus(Status::failed);
        break;
    }
    update();
}

void OrderNetworkImage::setStatus(Status status)
{
    // The spinner and the repaint come before the equality test, so they are right even when the
    // status stays the same; only a real change is signalled.
    m_spinner->setVisible(status == Status::loading);
    update();
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged(status);
}

void OrderNetworkImage::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

QSize OrderNetworkImage::sizeHint() const
{
    return {40, 40};
}

void OrderNetworkImage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The spinner is in no layout, so it is centred by hand on each resize.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

void OrderNetworkImage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip is set before anything is drawn, so the background, picture and failure icon all
    // get the rounded corners.
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.setClipPath(clip);
    }
    painter.fillRect(rect(), AppColors::color(MenuPanelStyle::warmGrey));
    if (m_status == Status::loaded) {
        const QPixmap cover = OrderImageCache::shared().cover(m_url, size(), devicePixelRatioF());
        // When the picture has to be fetched again, refresh() is queued rather than called,
        // because it can show the spinner and emit statusChanged, which does not belong inside
        // painting.
        if (!cover.isNull()) {
            painter.drawPixmap(0, 0, cover);
            return;
        }
        // Being scaled (coverReady repaints), or dropped from the cache since it loaded: fetch it again.
        if (OrderImageCache::shared().image(m_url).isNull())
            QMetaObject::invokeMethod(this, &OrderNetworkImage::refresh, Qt::QueuedConnection);
        return;
    }
    if (m_status == Status::failed) {
        // A 40 pixel high widget gets a 16 pixel icon; the minimum of 1 keeps the font size valid
        // at very small heights.
        const int side = std::max(1, qRound(0.4 * height()));
        painter.setFont(AppIcons::font(side));
        painter.setPen(AppColors::color(MenuPanelStyle::mutedIcon));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, QStringLiteral("image_not_supported"));
    }
}
