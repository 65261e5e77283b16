/*
 * Draws a single icon as text, centred in a fixed square whose side is also the size asked of the
 * icon font.
 */
#include "core/widgets/app_icon.h"

#include "core/theme/app_icons.h"

#include <QPainter>

AppIcon::AppIcon(QString name, int size, QColor color, QWidget *parent)
    : QWidget(parent), m_name(std::move(name)), m_size(size), m_color(std::move(color))
{
    setFixedSize(m_size, m_size);
    setAttribute(Qt::WA_TranslucentBackground);
}

void AppIcon::setName(const QString &name)
{
    m_name = name;
    // Only a repaint is needed: the fixed square does not depend on the name.
    update();
}

void AppIcon::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void AppIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(AppIcons::font(m_size));
    painter.setPen(m_color);
    // The ligature is Latin text: it must not be reordered in a right-to-left layout.
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, m_name);
}
