/*
 * Builds the fonts, text flags, icons and style sheets that the menu panel draws with. The
 * functions keep no state of their own, but font and glyphIcon read the screen density or pixel
 * ratio at the time of the call, so a result kept by the caller does not follow a later change.
 * Colours come from the shared palette and are written into the style sheets as text.
 */
#include "presentation/order/menu_panel/menu_panel_style.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_icons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace MenuPanelStyle {

QFont font(double pixelSize, QFont::Weight weight)
{
    QFont f(QString::fromLatin1(appFontFamily));
    // Point sizes are the only fractional unit QFont has; convert at the screen's logical density.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // 13.5 pixels at 96 dpi become 13.5 * 72 / 96 = 10.125 points. Without a screen, or with a
    // density of zero, 96 stands in, so the division stays valid.
    f.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 96.0));
    f.setWeight(weight);
    return f;
}

int startTextFlags(Qt::LayoutDirection direction)
{
    const Qt::Alignment edge = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
    return edge.toInt() | directionTextFlag(direction);
}

int directionTextFlag(Qt::LayoutDirection direction)
{
    return direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
}

QIcon glyphIcon(const QString &name, int pixelSize, const QColor &color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    // The pixmap is allocated in device pixels and then told its ratio, so the drawing below works
    // in logical units: 20 at ratio 1.5 gives a 30 x 30 bitmap painted as 20 x 20.
    QPixmap pixmap(QSize(pixelSize, pixelSize) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(AppIcons::font(pixelSize));
    painter.setPen(color);
    // The name is drawn as text and the icon font turns it into one glyph, hence the forced
    // left-to-right order.
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter | Qt::TextForceLeftToRight, name);
    painter.end();
    return QIcon(pixmap);
}

QString searchFieldStyleSheet()
{
    return QString(QStringLiteral("QLineEdit { background: white; color: %1; border: 1px solid %2; border-radius: 12px;"
                                  " padding: 0 10px; }"
                                  "QLineEdit:focus { border: 1.5px solid %3; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border), AppColors::css(AppColors::primary));
}

QString dropdownStyleSheet()
{
    // The arguments fill %1 to %5 by position, so their order must follow the numbering.
    return QString(QStringLiteral("QComboBox { background: white; color: %1; border: 1px solid %2; border-radius: 12px;"
                                  " padding: 0 12px; }"
                                  "QComboBox:focus { border: 1.5px solid %3; }"
                                  "QComboBox:disabled { color: %4; background: %5; }"
                                  "QComboBox::drop-down { border: none; width: 28px; }"))
        .arg(AppColors::css(AppColors::textMain), AppColors::css(AppColors::border), AppColors::css(AppColors::primary),
             AppColors::css(AppColors::textSecondary), AppColors::css(warmGrey));
}

QString breadcrumbLinkStyleSheet()
{
    return QString(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; padding: 0;"
                                  " text-decoration: underline; }"))
        .arg(AppColors::css(AppColors::primary));
}

} // namespace MenuPanelStyle
