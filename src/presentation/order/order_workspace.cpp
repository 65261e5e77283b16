/*
 * Joins the menu panel and the cart panel into one screen and runs the cashier's actions as
 * coroutines. Panel signals and keys start a task; one that changes the cart checks the cart lock,
 * may open a dialog, checks again when it closes, and then calls the MenuCubit. The new state
 * comes back through onState to both panels. Placing goes through PlaceOrderFlow, whose print step
 * also renews the order number shown. Tasks that go on after a dialog hold a QPointer, because the
 * workspace can be destroyed while the dialog is open.
 */
#include "presentation/order/order_workspace.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/app_language.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/session/auth_session_holder.h"
#include "core/utils/launch_task.h"
#include "core/widgets/pos_key_scope.h"
#include "core/widgets/status_popup.h"
#include "domain/repositories/discounts_repository.h"
#include "domain/repositories/local_settings_repository.h"
#include "domain/repositories/payment_methods_repository.h"
#include "presentation/order/cart_panel/order_cart_panel.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/menu_panel/order_menu_panel.h"
#include "presentation/order/place_order_flow.h"
#include "presentation/order/widget_place_order_flow_ui.h"
#include "presentation/order/dialogs/apply_discount_dialog.h"
#include "presentation/order/dialogs/hold_order_name_dialog.h"
#include "presentation/order/dialogs/misc_item_dialog.h"
#include "presentation/order/dialogs/override_price_dialog.h"
#include "presentation/order/dialogs/product_options_dialog.h"
#include "presentation/order/dialogs/select_favorites_dialog.h"
#include "presentation/order/printing/placed_order_printer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// Printing takes the daily order number: once it is done (or failed), the header reads the next one.
QCoro::Task<bool> printThenReadOrderNumber(std::function<QCoro::Task<bool>(PlacedOrderPrintJob)> print,
                                           QPointer<OrderWorkspace> workspace, PlacedOrderPrintJob job)
{
    // The exception is kept and rethrown at the end, so the order number is read again after a
    // failed print too and the caller still learns of the failure.
    std::exception_ptr failure;
    bool printed = false;
    try {
        QCoro::Task<bool> printing = print(std::move(job));
        printed = co_await std::move(printing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The workspace may be gone by the time printing ends; the job still finishes and reports its
    // result.
    if (workspace)
        workspace->refreshOrderNumber();
    if (failure)
        std::rethrow_exception(failure);
    co_return printed;
}

} // namespace

// The order of construction matters. Both panels exist before any state is pushed into them, the
// UI object before the flow that refers to it, m_keys before onState, which binds keys, and
// m_dayChange before the first reading, which ends by starting that timer.
OrderWorkspace::OrderWorkspace(MenuCubit &cubit, OrderWorkspaceServices &services, QWidget *parent)
    : QWidget(parent), m_cubit(cubit), m_services(services), m_content(new QWidget(this))
{
    setObjectName(QStringLiteral("orderWorkspace"));
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);
    auto *row = new QHBoxLayout(m_content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    m_menu = new OrderMenuPanel(cubit, services.session, &services.locale, m_content);
    m_cart = new OrderCartPanel(cubit, services.session, m_content);
    // The menu takes all spare width; the cart has no stretch.
    row->addWidget(m_menu, 1);
    row->addWidget(m_cart);

    connect(m_menu, &OrderMenuPanel::productTapped, this,
            [this](const MenuProductEntity &product) { launchTask(addCatalogProduct(product)); });
    connect(m_menu, &OrderMenuPanel::miscItemRequested, this, [this] { launchTask(addMiscItem()); });
    connect(m_menu, &OrderMenuPanel::editFavoritesRequested, this, [this] { launchTask(editFavorites()); });

    connect(m_cart, &OrderCartPanel::addProductRequested, this,
            [this](const MenuProductEntity &product) { launchTask(addCatalogProduct(product)); });
    connect(m_cart, &OrderCartPanel::configureProductRequested, this,
            [this](const MenuProductEntity &product, const std::optional<ProductVariantEntity> &variant) {
                launchTask(configureProduct(product, variant));
            });
    connect(m_cart, &OrderCartPanel::miscItemRequested, this, [this] { launchTask(addMiscItem()); });
    connect(m_cart, &OrderCartPanel::editLineRequested, this,
            [this](const CartLineEntity &line) { launchTask(editCartLine(line)); });
    connect(m_cart, &OrderCartPanel::overridePriceRequested, this,
            [this](const CartLineEntity &line) { launchTask(overrideLinePrice(line)); });
    connect(m_cart, &OrderCartPanel::holdRequested, this, [this] { launchTask(holdOrder()); });
    connect(m_cart, &OrderCartPanel::saveRequested, this, [this] { launchTask(saveOrder()); });
    connect(m_cart, &OrderCartPanel::discountRequested, this, [this] { launchTask(applyDiscount()); });
    connect(m_cart, &OrderCartPanel::placeOrderRequested, this, [this] { launchTask(placeOrder()); });

    m_placeUi = std::make_unique<WidgetPlaceOrderFlowUi>(this, &services.noInternet, [this](bool busy) { setBusy(busy); });
    const QPointer<OrderWorkspace> self(this);
    // Holds a copy of the print function and a guarded pointer, not `this`, so a print job still
    // running does not depend on the workspace being alive.
    auto printing = [print = services.print, self](PlacedOrderPrintJob job) {
        return printThenReadOrderNumber(print, self, std::move(job));
    };
    m_place = std::make_unique<PlaceOrderFlow>(
        PlaceOrderFlowServices{cubit, services.session, services.paymentMethods, std::move(printing), services.activity}, *m_placeUi);
    connect(m_place.get(), &PlaceOrderFlow::finished, this, &OrderWorkspace::orderFlowFinished);
    // Placements a till that stopped never printed are offered once the screen is up.
    QTimer::singleShot(0, this, [this] { launchTask(m_place->printMissedOrders()); });

    m_keys = new PosKeyScope(this);
    connect(&m_cubit, &MenuCubit::stateChanged, this, &OrderWorkspace::onState);
    // The signal reports later changes alone, so the present state is pushed in once by hand.
    onState(m_cubit.state());

    m_dayChange = new QTimer(this);
    m_dayChange->setSingleShot(true);
    connect(m_dayChange, &QTimer::timeout, this, &OrderWorkspace::refreshOrderNumber);
    refreshOrderNumber();
}

// Defined here because destroying a unique_ptr needs the complete type, which the includes above
// supply for the flow and its UI.
OrderWorkspace::~OrderWorkspace() = default;

// Each call takes a fresh number, and only the reading with the latest number may write its
// result. If reading 4 is still waiting when 5 starts, 4 finds the counter at 5 and drops its
// answer.
void OrderWorkspace::refreshOrderNumber()
{
    launchTask(readOrderNumber(++m_orderNumberReadings));
}

QCoro::Task<void> OrderWorkspace::readOrderNumber(quint64 reading)
{
    // The guard is made before the wait and tested before any member is touched afterwards, the
    // counter included.
    const QPointer<OrderWorkspace> self(this);
    std::optional<int> number;
    try {
        QCoro::Task<int> peeking = m_services.orderNumbers.peekNextDailyOrderNumber();
        number = co_await std::move(peeking);
    } catch (...) {
        logFailure(lcApp, "Reading the next daily order number", std::current_exception());
    }
    // A reading started later (after another order) knows better.
    if (!self || reading != m_orderNumberReadings)
        co_return;
    // After a failed reading this is empty, so no outdated number stays on show. The day timer is
    // set in that case too, which brings another try.
    m_cart->setNextOrderNumber(number);
    scheduleDayChange();
}

void OrderWorkspace::scheduleDayChange()
{
    // A second past local midnight, when the next order becomes the day's first.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0, 1));
    // At 23:59:30 the wait is 31 seconds. The upper bound of 24 hours, 86,400,000 ms, fits an int.
    // On a longer day, when the clocks change, the timer may fire early; that does no harm, as the
    // reading it starts sets the timer again.
    m_dayChange->start(int(std::clamp<qint64>(now.msecsTo(midnight), 1000, 24 * 3600 * 1000)));
}

void OrderWorkspace::setOrderLayout(const OrderLayout &layout)
{
    m_layout = layout;
    m_menu->setOrderLayout(layout);
    m_cart->setOrderLayout(layout);
}

void OrderWorkspace::setActive(bool active)
{
    m_active = active;
    m_keys->setEnabled(active);
}

// Wider than isCartLocked: m_busy, set by the placing flow through its UI object, also blocks a
// new placement, but it does not stop edits to the cart.
bool OrderWorkspace::isBusyForPlacing() const
{
    return m_cubit.state().isCartBusy() || m_busy;
}

bool OrderWorkspace::isCartLocked() const
{
    return m_cubit.state().isCartBusy();
}

void OrderWorkspace::setBusy(bool busy)
{
    m_busy = busy;
    m_cart->setBusyForPlacing(isBusyForPlacing());
}

bool OrderWorkspace::hasDiscountPermission() const
{
    return m_services.session.hasAnyPermission();
}

// False until a catalog is there, in line with MenuState::taxPricingMode, which falls back to
// exclusive.
bool OrderWorkspace::pricesIncludeTax() const
{
    const auto &catalog = m_cubit.state().catalog;
    return catalog && catalog->taxPricingMode == TaxPricingMode::inclusive;
}

// Nothing is shown until a catalog has arrived. The busy flag and the key bindings are read from
// the cubit, not from the argument, so the cubit must already hold this state when it signals.
void OrderWorkspace::onState(const MenuState &state)
{
    m_content->setVisible(state.catalog.has_value());
    m_menu->setState(state);
    m_cart->setState(state);
    m_cart->setBusyForPlacing(isBusyForPlacing());
    rebindKeys();
}

// Runs on every state change, so it returns early unless one of the two conditions that add or
// remove a key has changed. A change of permission alone is noticed at the next state;
// applyDiscount checks the permission again itself.
void OrderWorkspace::rebindKeys()
{
    const bool misc = m_cubit.state().miscItemProduct().has_value();
    const bool discount = hasDiscountPermission();
    if (m_keysBound && misc == m_boundMisc && discount == m_boundDiscount)
        return;
    m_keysBound = true;
    m_boundMisc = misc;
    m_boundDiscount = discount;

    // Qt numbers the function keys in sequence, so F4 is Key_F1 + 3.
    const auto fKey = [](int n) { return PosShortcut::key(Qt::Key_F1 + n - 1, QStringLiteral("F%1").arg(n)); };
    QList<PosKeyScope::Binding> bindings;
    bindings.append({fKey(1), [this] {
                         m_services.locale.toggle();
                     }});
    bindings.append({fKey(2), [this] { focusField(m_cart->searchField()); }});
    bindings.append({fKey(3), [this] { focusField(m_menu->searchField()); }});
    bindings.append({fKey(4), [this] {
                         if (QWidget *dropdown = m_menu->channelDropdown())
                             dropdown->setFocus(Qt::ShortcutFocusReason);
                     }});
    // The keys that edit, park or place the cart are still claimed while it is locked, and do nothing.
    const auto unlessLocked = [this](std::function<void()> action) {
        return [this, action = std::move(action)] {
            if (!isCartLocked())
                action();
        };
    };
    // Without a misc item F5 is left unbound, and likewise F6 without the discount permission.
    if (misc)
        bindings.append({fKey(5), unlessLocked([this] { launchTask(addMiscItem()); })});
    if (discount)
        bindings.append({fKey(6), unlessLocked([this] { launchTask(applyDiscount()); })});
    bindings.append({fKey(7), unlessLocked([this] { launchTask(holdOrder()); })});
    bindings.append({fKey(8), unlessLocked([this] { launchTask(saveOrder()); })});
    bindings.append({fKey(9), [this] { m_cubit.toggleFavoritesOnly(); }});
    // Uses the wider busy test instead of the cart lock, so a second press does nothing while the
    // flow is at work, even before the state says an order is being placed.
    bindings.append({fKey(10), [this] {
                         if (!isBusyForPlacing())
                             launchTask(placeOrder());
                     }});
    bindings.append({PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Delete"), true),
                     unlessLocked([this] { m_cubit.clearCart(); })});
    m_keys->setBindings(bindings);
}

bool OrderWorkspace::isNormalChannel(const QList<ChannelEntity> &channels, int channelId)
{
    return PlaceOrderFlow::isNormalChannel(channels, channelId);
}

// Takes the product by value, because a coroutine keeps its parameters in its own frame while a
// reference from the signal could end before the task does. The tasks below do the same with
// products and cart lines.
QCoro::Task<void> OrderWorkspace::addCatalogProduct(MenuProductEntity product)
{
    if (isCartLocked())
        co_return;
    const std::optional<int> channel = m_cubit.state().selectedChannelId;
    if (!channel) {
        StatusPopup::show(S::orderCartSelectChannelToAdd(), this);
        co_return;
    }
    // Whether options have to be chosen depends on the channel, so the channel is settled first.
    if (product.needsConfiguration(*channel)) {
        co_await configureProduct(product, std::nullopt);
        co_return;
    }
    m_cubit.addProduct(product);
}

// The variant, such as one found by barcode, is handed to the dialog as a starting point;
// addCatalogProduct passes none. The channel is read before the dialog opens, and without one
// nothing happens.
QCoro::Task<void> OrderWorkspace::configureProduct(MenuProductEntity product, std::optional<ProductVariantEntity> variant)
{
    const std::optional<int> channel = m_cubit.state().selectedChannelId;
    if (!channel || isCartLocked())
        co_return;
    QPointer<OrderWorkspace> self(this);
    const std::optional<ConfiguredProductLine> choice =
        co_await ProductOptionsDialog::show(this, *channel, variant, pricesIncludeTax(), product);
    // Three things can have happened during the dialog: the workspace went away, the cashier
    // cancelled, or an order began to be placed or parked. The last is why the lock is tested a
    // second time. The other dialogs below follow the same pattern.
    if (!self || !choice || isCartLocked())
        co_return;
    m_cubit.addProduct(product, choice->variant, choice->toppings);
}

QCoro::Task<void> OrderWorkspace::editCartLine(CartLineEntity line)
{
    if (!line.canEditConfiguration() || isCartLocked())
        co_return;
    // With no channel selected, the channel the line was added under is used; if that is missing
    // too, the line cannot be edited.
    std::optional<int> channel = m_cubit.state().selectedChannelId;
    if (!channel)
        channel = line.channelId;
    if (!channel)
        co_return;
    QPointer<OrderWorkspace> self(this);
    const std::optional<ConfiguredProductLine> choice = co_await ProductOptionsDialog::show(
        this, *channel, line.variant, pricesIncludeTax(), line.product, line.toppings, true);
    if (!self || !choice || isCartLocked())
        co_return;
    // The line as it was when editing began is passed along with the new choice, so the cubit has
    // the original to go by.
    m_cubit.updateLineConfiguration(line, choice->toppings, choice->variant);
}

QCoro::Task<void> OrderWorkspace::overrideLinePrice(CartLineEntity line)
{
    if (isCartLocked())
        co_return;
    QPointer<OrderWorkspace> self(this);
    const std::optional<double> price =
        co_await OverridePriceDialog::show(this, line.orderName(AppLanguage::current()), pricesIncludeTax(), line.unitPrice);
    if (!self || !price || isCartLocked())
        co_return;
    m_cubit.overrideLinePrice(line, *price);
}

QCoro::Task<void> OrderWorkspace::applyDiscount()
{
    if (!hasDiscountPermission() || isCartLocked())
        co_return;
    const AppliedDiscount current = m_cubit.state().appliedDiscount;
    std::optional<AppliedDiscount> passed;
    // A discount with value 0 and no id means none is applied, and the dialog then starts without
    // one. A value of 0 with an id is still passed on.
    if (current.value > 0 || current.discountId)
        passed = current;
    QPointer<OrderWorkspace> self(this);
    const std::optional<AppliedDiscount> chosen = co_await ApplyDiscountDialog::show(this, &m_services.session, m_services.discounts, passed);
    if (!self || !chosen || isCartLocked())
        co_return;
    m_cubit.setAppliedDiscount(*chosen);
}

QCoro::Task<void> OrderWorkspace::addMiscItem()
{
    // Empty when the item is switched off or not among the products, and the request then ends
    // without a message. A missing channel does get one, since the cashier can put that right.
    const std::optional<MenuProductEntity> misc = m_cubit.state().miscItemProduct();
    if (!misc || isCartLocked())
        co_return;
    if (!m_cubit.state().selectedChannelId) {
        StatusPopup::show(S::orderCartSelectChannelToAdd(), this);
        co_return;
    }
    QPointer<OrderWorkspace> self(this);
    const std::optional<MiscItemEntry> item =
        co_await MiscItemDialog::show(this, misc->localizedName(AppLanguage::current()), pricesIncludeTax());
    if (!self || !item || isCartLocked())
        co_return;
    // The entered name and price make the line; the catalog product serves only to title the
    // dialog.
    m_cubit.addMiscItem(item->name, item->price);
}

// Does not look at the cart lock, as the cart is not touched. A cancelled dialog gives nullopt,
// which counts as not saved.
QCoro::Task<void> OrderWorkspace::editFavorites()
{
    QPointer<OrderWorkspace> self(this);
    const std::optional<bool> saved = co_await SelectFavoritesDialog::show(this, &m_cubit);
    if (self && saved.value_or(false))
        StatusPopup::show(S::favoritesSaveSuccess(), this);
}

QCoro::Task<void> OrderWorkspace::saveOrder()
{
    co_await parkOrder(false);
}

QCoro::Task<void> OrderWorkspace::holdOrder()
{
    co_await parkOrder(true);
}

// Shared by Save (false) and Hold (true), which differ in the cubit call and the messages. Both
// refuse an empty cart before asking for a name.
QCoro::Task<void> OrderWorkspace::parkOrder(bool hold)
{
    // Parking the cart being placed would keep a copy that could be placed a second time.
    if (isCartLocked())
        co_return;
    if (m_cubit.state().cart.isEmpty()) {
        StatusPopup::show(hold ? S::orderHoldEmptyCart() : S::orderSaveEmptyCart(), this);
        co_return;
    }
    QPointer<OrderWorkspace> self(this);
    const std::optional<QString> name = co_await HoldOrderNameDialog::show(this, hold);
    if (!self || !name || isCartLocked())
        co_return;
    HoldOrderResult result = HoldOrderResult::failure;
    // The cubit's names run the other way from the buttons: Hold calls suspendCurrentOrder and
    // Save calls holdCurrentOrder. Exchanging them would put orders in the wrong list.
    if (hold)
        result = co_await m_cubit.suspendCurrentOrder(*name);
    else
        result = co_await m_cubit.holdCurrentOrder(*name);
    // The parking itself has ended by now; only the message needs the workspace.
    if (!self)
        co_return;
    QString text;
    // An empty cart is possible here despite the earlier check, because the cart may have changed
    // while the name was being typed.
    switch (result) {
    case HoldOrderResult::success: text = hold ? S::orderHoldSuccess() : S::orderSaveSuccess(); break;
    case HoldOrderResult::emptyCart: text = hold ? S::orderHoldEmptyCart() : S::orderSaveEmptyCart(); break;
    case HoldOrderResult::duplicateName:
        text = hold ? S::orderHoldDuplicateName() : S::orderSaveDuplicateName();
        break;
    case HoldOrderResult::failure: text = hold ? S::orderHoldFailure() : S::orderSaveFailure(); break;
    }
    StatusPopup::show(text, this);
}

QCoro::Task<std::optional<PaymentMethodEntity>> OrderWorkspace::pickPaymentMethod()
{
    // Hands back the flow's own task without awaiting it, so this is a plain function and not a
    // coroutine.
    return m_place->pickPaymentMethod();
}

QCoro::Task<void> OrderWorkspace::placeOrder()
{
    // The button, the key and any other caller meet here, so this test holds even for a request
    // that skipped the earlier ones.
    if (isBusyForPlacing())
        co_return;
    co_await m_place->run();
}
