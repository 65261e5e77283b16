/*
 * Turns the window size into the sizes the order screens use, through fixed steps and clamped
 * proportions, so extreme windows stay within set limits.
 */
#include "presentation/order/order_layout.h"

#include <algorithm>
#include <cmath>

OrderLayout OrderLayout::fromSize(double width, double height)
{
    OrderLayout layout;
    layout.width = width;
    layout.height = height;
    // Height weighs more than width. 1440 × 900 gives 0.35 + 0.65 = 1; 1920 × 1080 gives about
    // 1.25, held at 1.08.
    layout.scale = std::clamp(width / 1440 * 0.35 + height / 900 * 0.65, 0.92, 1.08);
    return layout;
}

double OrderLayout::scaled(double base, double min, double max) const
{
    return std::clamp(scale * base, min, max);
}

double OrderLayout::sidebarExpandedWidth() const
{
    return std::clamp(width * 0.15, 208.0, 248.0);
}

double OrderLayout::sidebarWidth(bool collapsed) const
{
    return !collapsed && isWide() ? sidebarExpandedWidth() : 76.0;
}

int OrderLayout::gridColumns(double availableWidth) const
{
    if (!(availableWidth > 0))
        return 1;
    const int maxColumns = width >= 2200 ? 7 : width >= 1680 ? 6 : 5;
    // The last column has no gap after it, so one is added first: 950 gives 964 / 230 = 4.19,
    // hence 4.
    const double columns = std::floor((availableWidth + gridGap) / 230);
    return static_cast<int>(std::clamp(columns, 1.0, static_cast<double>(maxColumns)));
}

double OrderLayout::gridChildAspectRatio(double availableWidth) const
{
    const int columns = gridColumns(availableWidth);
    const double textHeight = width >= 1680 ? 136 : 120;
    // For 950 and 4 columns: (950 − 42) / 4 = 227, over 248 is about 0.92.
    const double tileWidth = (availableWidth - (columns - 1) * gridGap) / columns;
    return std::clamp(tileWidth / (textHeight + 128), 0.78, 1.05);
}

double OrderLayout::cartPanelWidth() const
{
    if (width < 1180)
        return 320;
    if (width < 1440)
        return 360;
    if (width < 1800)
        return 400;
    return 440;
}
