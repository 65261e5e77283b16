#pragma once

#include "presentation/order/order_layout.h"

// Sizes of the order tabs of the parked-orders panel, and how many of them fit in one row.
struct HeldOrderTabFit
{
    double tabHeight = 52;
    double tabWidth = 140;
    double moreWidth = 108; // the "More" tab
    static constexpr double gap = 4.9;

    static HeldOrderTabFit fromLayout(const OrderLayout &layout);

    // How many of `orders` tabs are shown in `availableWidth`: all of them when they fit; otherwise as
    // many as fit beside the "More" tab, never fewer than one. None without orders, and none when the
    // width is not a finite positive number (the row is then left empty).
    int visibleCount(int orders, double availableWidth) const;

    // Start edge of the tab at `index`, counted from the row's start side.
    double tabOffset(int index) const { return index * (tabWidth + gap); }
};
