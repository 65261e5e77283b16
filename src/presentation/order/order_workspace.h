#pragma once

#include "presentation/order/menu_state.h"
#include "domain/entities/channel_entity.h"
#include "domain/entities/payment_method_entity.h"
#include "presentation/order/order_layout.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AuthSessionHolder;
class DiscountsRepository;
class LocaleCubit;
class LocalSettingsRepository;
class MenuCubit;
class NoInternetHandler;
class OrderCartPanel;
class OrderMenuPanel;
class PaymentMethodsRepository;
class PlaceOrderFlow;
class SaleActivity;
class PosKeyScope;
class QTimer;
class WidgetPlaceOrderFlowUi;
struct PlacedOrderPrintJob;

// What the order workspace needs besides its controller, built by the composition root. Printing is a
// function so that a caller can put the whole printing chain behind it; it answers whether everything
// printed.
struct OrderWorkspaceServices
{
    AuthSessionHolder &session;
    LocaleCubit &locale;
    PaymentMethodsRepository &paymentMethods;
    // Never null: the discount dialog keeps it while its list downloads.
    std::shared_ptr<DiscountsRepository> discounts;
    NoInternetHandler &noInternet;
    std::function<QCoro::Task<bool>(PlacedOrderPrintJob)> print;
    // Where the cart header reads the next daily order number (without taking it).
    LocalSettingsRepository &orderNumbers;
    // Told when a placement runs, so that leaving the till waits for it; none in tests that need not.
    SaleActivity *activity = nullptr;
};

// The order-taking screen inside the home screen: the menu panel and the cart panel, the function
// keys, and every flow that needs a dialog or more than one step. The logic is the controller's;
// the workspace only asks and shows.
class OrderWorkspace : public QWidget
{
    Q_OBJECT
public:
    OrderWorkspace(MenuCubit &cubit, OrderWorkspaceServices &services, QWidget *parent = nullptr);
    ~OrderWorkspace() override;

    void setOrderLayout(const OrderLayout &layout);
    // Active while the order destination is shown: only then do the function keys act.
    void setActive(bool active);
    bool isActive() const { return m_active; }

    OrderMenuPanel *menuPanel() const { return m_menu; }
    OrderCartPanel *cartPanel() const { return m_cart; }
    PosKeyScope *keyScope() const { return m_keys; }
    bool isBusy() const { return m_busy; }
    bool isBusyForPlacing() const;
    // While the controller places an order its cart is frozen: the flows that edit, park or place it
    // do nothing, and so do their keys (F5–F8, F10, Ctrl+Delete); the panels disable their controls.
    bool isCartLocked() const;

    // The placing flow's rule: a channel is normal when its slug or name is "normal" in any case; an
    // unknown id counts too.
    static bool isNormalChannel(const QList<ChannelEntity> &channels, int channelId);

    // The flows, public for the shortcuts, the panels and tests. Each one finishes on its own; none
    // throws.
    QCoro::Task<void> addCatalogProduct(MenuProductEntity product);
    QCoro::Task<void> configureProduct(MenuProductEntity product, std::optional<ProductVariantEntity> variant);
    QCoro::Task<void> editCartLine(CartLineEntity line);
    QCoro::Task<void> overrideLinePrice(CartLineEntity line);
    QCoro::Task<void> applyDiscount();
    QCoro::Task<void> addMiscItem();
    QCoro::Task<void> editFavorites();
    QCoro::Task<void> saveOrder();
    QCoro::Task<void> holdOrder();
    QCoro::Task<void> placeOrder();
    // The session's active payment methods, fetched first when there are none; none when the
    // cashier cancels or none exist.
    QCoro::Task<std::optional<PaymentMethodEntity>> pickPaymentMethod();

    // Reads the next daily order number again for the cart header; done on its own after each placed
    // order and at local midnight.
    void refreshOrderNumber();

signals:
    // After the result dialog of a placed order closed; `printed` tells whether everything printed.
    void orderFlowFinished(bool placed, bool printed);

private:
    QCoro::Task<void> readOrderNumber(quint64 reading);
    void scheduleDayChange();
    void onState(const MenuState &state);
    void rebindKeys();
    bool hasDiscountPermission() const;
    bool pricesIncludeTax() const;
    QCoro::Task<void> parkOrder(bool hold);
    void setBusy(bool busy);

    MenuCubit &m_cubit;
    OrderWorkspaceServices &m_services;
    QWidget *m_content;
    OrderMenuPanel *m_menu;
    OrderCartPanel *m_cart;
    PosKeyScope *m_keys;
    OrderLayout m_layout;
    bool m_active = true;
    bool m_busy = false;
    bool m_keysBound = false;
    bool m_boundMisc = false;
    bool m_boundDiscount = false;
    quint64 m_orderNumberReadings = 0; // only the latest reading is shown
    QTimer *m_dayChange;
    // Declared last: the flow goes first, so nothing it resumes reaches a half-destroyed screen.
    std::unique_ptr<WidgetPlaceOrderFlowUi> m_placeUi;
    std::unique_ptr<PlaceOrderFlow> m_place;
};
