#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QString>

// Look of the menu panel beyond the shared palette: the picture background, fractional font sizes and
// icons drawn from the icon font.
namespace MenuPanelStyle {

// Background behind product pictures while they load or when they are missing.
inline constexpr QRgb warmGrey = 0xFFF1EEEA;
inline constexpr QRgb mutedIcon = 0xFFA8A29E;
inline constexpr double chipGap = 7;
inline constexpr double toolbarGap = 14;
inline constexpr double sectionGap = 10.5;

// Readex Pro at a pixel size that may be fractional (13.5).
QFont font(double pixelSize, QFont::Weight weight = QFont::Normal);

// drawText flags for text at the start side of a box laid out in `direction`. Absolute and with the
// direction forced, so the result does not depend on the painter's own layout direction (a painter on
// a right-to-left widget would mirror a plain Qt::AlignRight back to the left).
int startTextFlags(Qt::LayoutDirection direction);
// The reading order of `direction` for drawText, whatever the painter's.
int directionTextFlag(Qt::LayoutDirection direction);

// A Material icon glyph as an icon, for buttons and fields.
QIcon glyphIcon(const QString &name, int pixelSize, const QColor &color);

QString searchFieldStyleSheet();
QString dropdownStyleSheet();
QString breadcrumbLinkStyleSheet();

} // namespace MenuPanelStyle
