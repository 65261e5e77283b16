/*
 * Paints a clickable card in layers: border and fill, then a tint, then a focus ring. Opening the
 * address is left to whoever connects to the click.
 */
#include "presentation/support/support_link_button.h"

#include "core/theme/app_colors.h"

#include <QPainter>

SupportLinkButton::SupportLinkButton(QString address, QWidget *parent)
    : QAbstractButton(parent), m_address(std::move(address))
{
    // Makes Qt repaint when the pointer enters or leaves, without which the hover tint would lag.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SupportLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(AppColors::color(AppColors::border));
    painter.setBrush(AppColors::color(AppColors::white));
    painter.drawRoundedRect(card, 14, 14);
    // Being pressed wins over being hovered, so one tint is drawn at a time.
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::inkOverlay(isDown() ? AppColors::Ink::pressed : AppColors::Ink::hover));
        painter.drawRoundedRect(card, 14, 14);
    }
    if (hasFocus()) {
        painter.setPen(QPen(AppColors::color(AppColors::primary), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Moved in by 1 with the radius reduced from 14 to 13, so the ring runs parallel to the
        // border.
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), 13, 13);
    }
}
