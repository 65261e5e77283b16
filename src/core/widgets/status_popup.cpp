/*
 * Shows a short message as a card that slides in, waits and slides out, one at a time. show()
 * picks a host, deletes the current popup and builds a new view, which lays itself out, animates
 * and starts its own timer. relayout() computes the resting rectangle and applyProgress() places
 * and fades the view relative to it, so a new layout has to be followed by applyProgress(). While
 * a dialog layer is up, liftAboveLayers() moves the view from the page area to the window.
 * dismiss() runs the same animation back and then deletes the view.
 */
#include "core/widgets/status_popup.h"

#include "core/routing/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/modal_layers.h"

#include <QAccessible>
#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace {
// Room around the card for its shadow.
constexpr int shadowRoom = 12;
} // namespace

// The guarded pointer turns null by itself when the popup is deleted with its host.
QPointer<StatusPopupView> &StatusPopup::currentRef()
{
    static QPointer<StatusPopupView> popup;
    return popup;
}

StatusPopupView *StatusPopup::current()
{
    return currentRef().data();
}

void StatusPopup::show(const QString &message, QWidget *context)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        return;
    // The navigator's overlay host comes first and the context's window second; with neither, the
    // message is not shown.
    QWidget *host = nullptr;
    if (AppNavigator *navigator = AppNavigator::root())
        host = navigator->overlayHost();
    if (!host && context)
        host = context->window();
    if (!host)
        return;
    // The old popup goes at once, without its exit animation (its timer goes with it).
    delete currentRef().data();
    auto *popup = new StatusPopupView(text, host);
    currentRef() = popup;
    popup->QWidget::show();
    popup->raise();
    popup->liftAboveLayers();
    QAccessibleEvent announce(popup, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
}

StatusPopupView::StatusPopupView(const QString &message, QWidget *host)
    : QWidget(host), m_message(message), m_area(host), m_card(new QFrame(this)), m_opacity(new QGraphicsOpacityEffect(this)), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("statusPopup"));
    setAccessibleName(message);
    setAccessibleDescription(message);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);

    QFrame *card = m_card;
    card->setObjectName(QStringLiteral("statusPopupCard"));
    card->setStyleSheet(AppTheme::cardStyleSheet(card->objectName(), 14));

    auto *tile = new QFrame(card);
    tile->setObjectName(QStringLiteral("statusPopupIconTile"));
    tile->setFixedSize(28, 28);
    tile->setStyleSheet(AppTheme::tintedTileStyleSheet(tile->objectName(), AppColors::primary, 8));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new AppIcon(AppIcons::info, 18, AppColors::color(AppColors::primary), tile), 0, Qt::AlignCenter);

    auto *label = new QLabel(message, card);
    label->setObjectName(QStringLiteral("statusPopupMessage"));
    label->setWordWrap(true);
    label->setStyleSheet(AppTheme::labelStyleSheet(AppColors::textMain, 14, 600));

    auto *cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(14, 12, 16, 12);
    cardLayout->setSpacing(12);
    cardLayout->addWidget(tile, 0, Qt::AlignVCenter);
    cardLayout->addWidget(label, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(shadowRoom, 0, shadowRoom, shadowRoom);
    layout->addWidget(card);

    setGraphicsEffect(m_opacity);
    host->installEventFilter(this);
    // Needed before the first applyProgress(), which reads m_rest.
    relayout();
    // A dialog opened later goes over the page area; the popup comes up above it again.
    connect(&ModalLayers::instance(), &ModalLayers::layerShown, this, [this](QWidget *window) {
        if (m_area && m_area->window() == window)
            liftAboveLayers();
    });

    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { applyProgress(value.toReal()); });
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(static_cast<int>(StatusPopup::entryDuration.count()));
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    applyProgress(0.0);
    m_animation->start();

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StatusPopupView::dismiss);
    // Counts from construction, so the entry animation is part of the display time.
    m_timer.start(StatusPopup::displayDuration);
}

void StatusPopupView::liftAboveLayers()
{
    // Without a shown layer the popup stays in the page area.
    if (!m_area || !ModalLayers::top(m_area->window()))
        return;
    QWidget *window = m_area->window();
    if (parentWidget() != window) {
        // Dialogs are layers of the window, above the page area: the popup joins them at the window.
        setParent(window);
        // The page area keeps its filter from the constructor, so a resize of either one moves the
        // popup.
        window->installEventFilter(this);
        relayout();
        applyProgress(m_progress);
        // setParent() hides a widget, so it has to be shown again.
        QWidget::show();
    }
    ModalLayers::keepAbove(this);
}

void StatusPopupView::relayout()
{
    // Style sheets must be applied before the text is measured.
    ensurePolished();
    // The page area it was shown over, in the coordinates of whatever holds it now.
    QRect area = parentWidget()->rect();
    if (m_area && m_area != parentWidget())
        area = QRect(m_area->mapTo(parentWidget(), QPoint(0, 0)), m_area->size());
    // An area narrower than two margins gives width 0, not a negative one.
    const int cardWidth = std::max(0, std::min(maxWidth, area.width() - 2 * margin));
    const int outerWidth = cardWidth + 2 * shadowRoom;
    // The message wraps, so the height follows from the width.
    const int outerHeight = layout()->hasHeightForWidth() ? layout()->heightForWidth(outerWidth) : layout()->sizeHint().height();
    m_rest = QRect(area.x() + (area.width() - outerWidth) / 2, area.y() + margin, outerWidth, outerHeight);
}

qreal StatusPopupView::opacity() const
{
    return m_opacity->opacity();
}

void StatusPopupView::applyProgress(qreal progress)
{
    // Slides down from 1.2 times its height above its place while fading in (and back on exit).
    m_progress = progress;
    // With a height of 60 the offset is 72 at progress 0, 36 at 0.5 and 0 at 1.
    const int offset = qRound((1.0 - progress) * 1.2 * m_rest.height());
    setGeometry(m_rest.translated(0, -offset));
    m_opacity->setOpacity(progress);
}

void StatusPopupView::dismiss()
{
    // A click and the timer may both ask; only the first starts the exit.
    if (m_closing)
        return;
    m_closing = true;
    m_timer.stop();
    m_animation->stop();
    m_animation->setDuration(static_cast<int>(StatusPopup::exitDuration.count()));
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    // Starts from the progress reached, so a click during the entry does not make the card jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // Only the current popup clears the shared reference; a replaced one is already gone.
        if (StatusPopup::currentRef() == this)
            StatusPopup::currentRef() = nullptr;
        hide();
        deleteLater();
    });
    m_animation->start();
}

void StatusPopupView::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the popup before release does not close it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        dismiss();
    QWidget::mouseReleaseEvent(event);
}

void StatusPopupView::paintEvent(QPaintEvent *)
{
    // A soft shadow under the card, painted here: a shadow effect inside the fading effect is not drawn.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_card->geometry()).translated(0, 3);
    // Stacked translucent rings darken towards the card: about 12 % at its edge, fading outwards.
    painter.setBrush(AppColors::withOpacity(0xFF000000, 0.012));
    // Rings run from 10 down to 1. A point at the card's edge lies in all ten, one 9.5 pixels out
    // only in the widest. The radius grows with the ring, from 15 to 24, to keep the corners
    // parallel to the card's 14.
    for (int ring = shadowRoom - 2; ring >= 1; --ring)
        painter.drawRoundedRect(card.adjusted(-ring, -ring, ring, ring), 14 + ring, 14 + ring);
}

bool StatusPopupView::eventFilter(QObject *watched, QEvent *event)
{
    // The resize event arrives after the geometry has changed, so relayout() reads the new size.
    if ((watched == parentWidget() || watched == m_area) && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        relayout();
        applyProgress(m_progress);
    }
    return QWidget::eventFilter(watched, event);
}
