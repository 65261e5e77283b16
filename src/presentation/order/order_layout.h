#pragma once

// Sizes and breakpoints of the order screens, derived from the size available to the home screen.
// Recomputed whenever that size changes; every value is a pure function of width and height.
struct OrderLayout
{
    double width = 0;
    double height = 0;
    double scale = 1;

    static OrderLayout fromSize(double width, double height);

    // clamp(scale × base, min, max)
    double scaled(double base, double min, double max) const;

    // Below 1024 the sidebar is always collapsed and cannot be expanded.
    bool isWide() const { return width >= 1024; }
    double outerPadding() const { return width >= 1600 ? 20 : 16; }

    double sidebarExpandedWidth() const;
    double sidebarWidth(bool collapsed) const;

    // Columns of the product grid for an available grid width, and the tile's width over its height.
    int gridColumns(double availableWidth) const;
    double gridChildAspectRatio(double availableWidth) const;
    double productImageHeight() const { return width >= 1680 ? 136 : 120; }
    static constexpr double gridGap = 14;

    // Cart column width by window width.
    double cartPanelWidth() const;

    friend bool operator==(const OrderLayout &, const OrderLayout &) = default;
};
