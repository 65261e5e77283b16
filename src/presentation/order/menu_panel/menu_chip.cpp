/*
 * Paints a pill-shaped button with an optional leading icon, a label and an optional trailing
 * icon. The setters store state and ask for a repaint, and for a new layout where the needed width
 * may change. sizeHintFor, labelRoom and paintEvent each add up the same paddings, gaps and icon
 * sides, so a change to the spacing has to be made in all three. A chip given less width than its
 * hint shortens its label with an ellipsis.
 */
#include "presentation/order/menu_panel/menu_chip.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_icons.h"
#include "presentation/order/menu_panel/menu_panel_style.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

namespace {
constexpr int glyphSide = 18;
constexpr int sidePadding = 14;
constexpr int iconGap = 6;
} // namespace

MenuChip::MenuChip(QWidget *parent) : QAbstractButton(parent), m_labelFont(MenuPanelStyle::font(13.5, QFont::DemiBold))
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(chipHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MenuChip::setIconName(const QString &name)
{
    m_iconName = name;
    // An icon changes the width that sizeHintFor works out, so the layout has to ask again; a
    // repaint alone would keep the old size.
    updateGeometry();
    update();
}

void MenuChip::setTrailingIconName(const QString &name)
{
    m_trailingIconName = name;
    updateGeometry();
    update();
}

// Repaints without updateGeometry, because sizeHintFor already counts the bold label of a selected
// chip.
void MenuChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void MenuChip::setCompact(bool compact)
{
    if (m_compact == compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

void MenuChip::setLabelFont(const QFont &font)
{
    m_labelFont = font;
    updateGeometry();
    update();
}

// Used both to shorten the label and to paint it, so the cut is measured in the weight that is
// drawn.
QFont MenuChip::paintedLabelFont() const
{
    QFont font = m_labelFont;
    if (m_selected)
        font.setWeight(QFont::Bold);
    return font;
}

// Compact hides the label only when there is a leading icon; without one the chip would have
// nothing to say, so the text stays.
bool MenuChip::showsLabel() const
{
    return !(m_compact && !m_iconName.isEmpty()) && !text().isEmpty();
}

// A chip 120 wide with only a trailing icon leaves 120 - 28 - 24 = 68 for the label. Very narrow
// chips give 0, not a negative width.
double MenuChip::labelRoom() const
{
    double room = width() - 2 * sidePadding;
    if (!m_iconName.isEmpty())
        room -= glyphSide + iconGap;
    if (!m_trailingIconName.isEmpty())
        room -= iconGap + glyphSide;
    return std::max(0.0, room);
}

QString MenuChip::shownLabel() const
{
    if (!showsLabel())
        return {};
    // Half a pixel of slack: widths are whole pixels, text advances are not.
    return QFontMetricsF(paintedLabelFont()).elidedText(text(), Qt::ElideRight, labelRoom() + 0.5);
}

QSize MenuChip::sizeHintFor(bool compact) const
{
    const bool hasIcon = !m_iconName.isEmpty();
    // Width equal to height, with the half-height corner radius of paintEvent, makes a circle.
    if (compact && hasIcon)
        return {chipHeight, chipHeight};
    double width = 2 * sidePadding;
    if (hasIcon)
        width += glyphSide + (text().isEmpty() ? 0 : iconGap);
    // Measured bold, as a selected chip paints it, so selecting never cuts the label.
    QFont bold = m_labelFont;
    bold.setWeight(QFont::Bold);
    // With a leading icon and a bold advance of 50.4 the sum is 28 + 24 + 50.4 = 102.4, returned
    // as 103. Rounding down would leave the label short of room.
    width += std::max(QFontMetricsF(m_labelFont).horizontalAdvance(text()), QFontMetricsF(bold).horizontalAdvance(text()));
    if (!m_trailingIconName.isEmpty())
        width += iconGap + glyphSide;
    return {static_cast<int>(std::ceil(width)), chipHeight};
}

void MenuChip::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void MenuChip::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void MenuChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.55); // as the cart's disabled actions
    // The half-pixel inset puts the centre of the one-pixel border on pixel centres, so the line
    // is sharp and stays inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    const QColor primary = AppColors::color(AppColors::primary);
    painter.setPen(m_selected ? QPen(primary, 1) : QPen(AppColors::color(AppColors::border), 1));
    painter.setBrush(m_selected ? primary : AppColors::color(AppColors::white));
    painter.drawRoundedRect(box, radius, radius);
    // Drawn over the fill but before icons and text, so the overlay does not tint them. Pressed
    // wins over hovered.
    if (isEnabled() && (m_hovered || isDown())) {
        const auto ink = isDown() ? AppColors::Ink::pressed : AppColors::Ink::hover;
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::inkOverlay(ink, m_selected));
        painter.drawRoundedRect(box, radius, radius);
    }

    const QColor foreground = m_selected ? AppColors::color(AppColors::white) : AppColors::color(AppColors::textMain);
    const bool hasIcon = !m_iconName.isEmpty();
    const bool showLabel = showsLabel();
    const QFont labelFont = paintedLabelFont();
    const QString shown = shownLabel();
    // shownLabel may exceed the room by its half pixel of slack; the min keeps that out of the
    // centring sum.
    const double labelWidth = showLabel ? std::min(QFontMetricsF(labelFont).horizontalAdvance(shown), labelRoom()) : 0;
    const double content = (hasIcon ? glyphSide : 0) + (hasIcon && showLabel ? iconGap : 0) + labelWidth
        + (m_trailingIconName.isEmpty() ? 0 : iconGap + glyphSide);
    // Content is centred; in a right-to-left layout it runs from the right. The flags keep the
    // painter's own direction from mirroring the placement again.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double x = (width() - content) / 2;
    // Hands out boxes from the start side and moves x on, so the order of calls is the order on
    // screen. In right-to-left the box is mirrored: at width 100, x 10 and w 18 it starts at 72.
    auto place = [&](double w) {
        const QRectF r(rtl ? width() - x - w : x, 0, w, height());
        x += w;
        return r;
    };
    painter.setPen(m_selected ? foreground : AppColors::color(AppColors::textSecondary));
    if (hasIcon) {
        painter.setFont(AppIcons::font(glyphSide));
        // The icon's name is itself the text drawn, in the icon font, and is kept left to right
        // whatever the layout direction.
        painter.drawText(place(glyphSide), Qt::AlignCenter | Qt::TextForceLeftToRight, m_iconName);
        if (showLabel)
            x += iconGap;
    }
    if (showLabel) {
        painter.setFont(labelFont);
        painter.setPen(foreground);
        painter.drawText(place(labelWidth), Qt::AlignCenter | MenuPanelStyle::directionTextFlag(layoutDirection()), shown);
    }
    if (!m_trailingIconName.isEmpty()) {
        // This gap is added even with nothing before the icon, just as the content sum counts it.
        x += iconGap;
        painter.setFont(AppIcons::font(glyphSide));
        painter.setPen(m_selected ? foreground : AppColors::color(AppColors::textSecondary));
        painter.drawText(place(glyphSide), Qt::AlignCenter | Qt::TextForceLeftToRight, m_trailingIconName);
    }
}
