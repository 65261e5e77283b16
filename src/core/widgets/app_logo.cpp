/*
 * Paints a rounded square and a centred icon glyph on it, all scaled from one side length.
 */
#include "core/widgets/app_logo.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"

#include <QPainter>

AppLogo::AppLogo(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::color(AppColors::primary));
    // At size 100 the corner radius is 28 and the icon font size 64.
    const qreal radius = m_size * 0.28;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    painter.setFont(AppIcons::font(qRound(m_size * 0.64)));
    // Text is drawn with the pen, which was switched off for the square.
    painter.setPen(AppColors::color(AppColors::white));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, AppIcons::pointOfSale);
}
