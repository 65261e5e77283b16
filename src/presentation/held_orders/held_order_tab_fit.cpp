#include "presentation/held_orders/held_order_tab_fit.h"

#include <algorithm>
#include <cmath>

HeldOrderTabFit HeldOrderTabFit::fromLayout(const OrderLayout &layout)
{
    HeldOrderTabFit fit;
    fit.tabHeight = layout.scaled(52, 44, 56);
    fit.tabWidth = layout.scaled(140, 120, 160);
    fit.moreWidth = layout.scaled(108, 96, 124);
    return fit;
}

int HeldOrderTabFit::visibleCount(int orders, double availableWidth) const
{
    if (orders < 1 || !std::isfinite(availableWidth) || availableWidth <= 0)
        return 0;
    if (orders * tabWidth + (orders - 1) * gap <= availableWidth)
        return orders;
    const double beside = std::floor((availableWidth - moreWidth) / (tabWidth + gap));
    // With a single order that does not fit there is nothing to put under "More": it is shown alone.
    const double atMost = std::max(1, orders - 1);
    return static_cast<int>(std::clamp(beside, 1.0, atMost));
}
