#pragma once

#include "presentation/home/home_destination.h"
#include "presentation/order/order_layout.h"

#include <functional>
#include <map>

class CallCenterCubit;
class MenuCubit;
class QWidget;

// What a destination's panel may use besides its own dependencies (which its factory captures).
struct HomePanelContext
{
    MenuCubit &menu;
    const OrderLayout &layout;
    // Shows the order workspace again (after a parked order was opened, say).
    std::function<void()> goToOrder;
    // The home screen's call-center controller (none when it has none).
    CallCenterCubit *callCenter = nullptr;
};

// A built panel and the hooks the home screen calls while it is shown; the hooks are optional.
struct HomePanel
{
    QWidget *widget = nullptr;
    // The window's size class changed.
    std::function<void(const OrderLayout &)> setOrderLayout;
    // Another destination was chosen: true when this panel shows it itself, so it is not rebuilt.
    std::function<bool(HomeDestination)> takeOver;
};

using HomePanelFactory = std::function<HomePanel(const HomePanelContext &)>;

// The home destinations' panels, registered once by the composition root. A destination without a
// factory shows its title on a plain card.
class HomePanels
{
public:
    // Throws std::logic_error when the destination already has a factory or is the order workspace.
    void add(HomeDestination destination, HomePanelFactory factory);
    bool contains(HomeDestination destination) const;
    HomePanel create(HomeDestination destination, const HomePanelContext &context) const;

private:
    std::map<HomeDestination, HomePanelFactory> m_factories;
};
