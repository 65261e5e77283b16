/*
 * Loads the catalog and saves favourites for the order screen, and publishes each result as a new
 * state. Changes are built with copyWith and go through setState, which stores the state, starts a
 * search index build if one is due and then emits stateChanged. The loading and saving coroutines
 * hold a QPointer to the controller and check it after an await before they touch the state, since
 * the controller can be destroyed while they wait. Exceptions are logged and turned into a status
 * or a result, so callers get no exception from the repository calls.
 */
#include "presentation/order/menu_cubit.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "data/core/dto/sync_background.h"
#include "domain/catalog/product_search_index.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/menu_repository.h"
#include "domain/repositories/orders_repository.h"

namespace {

const QString catalogUnavailableMessage = QStringLiteral("Catalog is not available. Please sign in again.");

} // namespace

// The repositories are kept as references, so they must outlive the controller.
MenuCubit::MenuCubit(HeldOrdersRepository &heldOrders, OrdersRepository &orders, MenuRepository &menu,
                     MenuCubitContext context, QObject *parent)
    : QObject(parent), m_heldOrders(heldOrders), m_orders(orders), m_menu(menu), m_context(context)
{
}

MenuCubit::~MenuCubit() = default;

// The state is stored before the signal goes out, so a listener that calls state() already sees
// the new one.
void MenuCubit::setState(MenuState state)
{
    m_state = std::move(state);
    buildSearchIndexInBackground();
    emit stateChanged(m_state);
}

void MenuCubit::buildSearchIndexInBackground()
{
    const std::shared_ptr<MenuSearchIndexSlot> slot = m_state.searchIndexToBuild();
    if (!slot)
        return;
    // Set on this thread before the coroutine starts, so a later state that shares the slot can
    // see that a build is running.
    slot->building = true;
    // A large catalog takes a few hundred milliseconds to index; searches scan the products until then.
    [](std::weak_ptr<MenuSearchIndexSlot> target, QList<MenuProductEntity> products) -> QCoro::Task<void> {
        // The lambda captures nothing on purpose: captures would die with the temporary lambda at
        // the first suspension, while parameters live on in the coroutine's frame. The weak
        // pointer lets the slot go when its list is replaced.
        std::shared_ptr<const ProductSearchIndex> index;
        try {
            auto building = [products = std::move(products)]() mutable {
                // Moved out of the closure, so this hold on the list ends with the build, not with
                // the closure.
                const QList<MenuProductEntity> owned = std::move(products);
                return std::make_shared<const ProductSearchIndex>(owned);
            };
            QCoro::Task<std::shared_ptr<const ProductSearchIndex>> running = SyncBackground::run(std::move(building));
            index = co_await std::move(running);
        } catch (...) {
            // A failed build goes on to the code below, which leaves the index null and clears the
            // building flag.
            logFailure(lcOrders, "Building the search index", std::current_exception());
        }
        // The list may have been replaced meanwhile: then nothing holds the slot any more.
        if (const std::shared_ptr<MenuSearchIndexSlot> still = target.lock()) {
            still->index = std::move(index);
            still->building = false;
        }
    }(slot, slot->products);
}

bool MenuCubit::isConnected() const
{
    // Without a connectivity controller the till counts as connected.
    return !m_context.connectivity || m_context.connectivity->isConnected();
}

// Reads the catalog first and then both lists of parked orders, and publishes them together in one
// state, so listeners never see a new catalog beside old lists. A failure at any of the three
// reads leaves only a status and perhaps a message.
QCoro::Task<void> MenuCubit::loadMenuCatalog()
{
    QPointer<MenuCubit> self(this);
    HeldOrdersRepository &heldOrders = m_heldOrders;
    setState(m_state.copyWith({.status = RequestStatus::loading, .clearErrorMessage = true}));
    try {
        const MenuCatalogEntity catalog = co_await m_menu.loadCatalog();
        if (!self)
            co_return;
        // Only a catalog without both categories and products counts as unavailable; one that has
        // either is accepted.
        if (catalog.categories.isEmpty() && catalog.products.isEmpty()) {
            setState(m_state.copyWith({.status = RequestStatus::failure, .errorMessage = catalogUnavailableMessage}));
            co_return;
        }
        const QList<HeldOrderEntity> saved = co_await heldOrders.loadHeldOrders();
        if (!self)
            co_return;
        const QList<HeldOrderEntity> held = co_await heldOrders.loadOnHoldOrders();
        if (!self)
            co_return;

        // Read after the awaits, so a channel chosen while loading is kept; the default applies
        // only when none is selected.
        const std::optional<int> channelId = m_state.selectedChannelId ? m_state.selectedChannelId : defaultChannelId();
        MenuStatePatch patch{.status = RequestStatus::success,
                             .catalog = catalog,
                             .products = catalog.products,
                             .cart = catalog.initialCart,
                             .heldOrders = saved,
                             .onHoldOrders = held,
                             .clearCategoryNavigation = true,
                             .clearErrorMessage = true};
        patch.selectedChannelId = channelId;
        // The value and its clear flag are opposites: with a channel the flag is false, without
        // one the patch asks for the field to be cleared.
        patch.clearSelectedChannelId = !channelId;
        setState(m_state.copyWith(patch));
    } catch (const NoInternetException &) {
        logFailure(lcOrders, "Loading the catalog", std::current_exception());
        if (self)
            setState(m_state.copyWith({.status = RequestStatus::noInternet, .clearErrorMessage = true}));
        co_return;
    } catch (const RemoteApiException &error) {
        logFailure(lcOrders, "Loading the catalog", std::current_exception());
        if (self) {
            MenuStatePatch patch{.status = RequestStatus::failure};
            patch.errorMessage = error.message();
            // Same pairing as for the channel: an error without a message clears the old one
            // instead of leaving it on screen.
            patch.clearErrorMessage = !error.message();
            setState(m_state.copyWith(patch));
        }
        co_return;
    } catch (...) {
        logFailure(lcOrders, "Loading the catalog", std::current_exception());
        const RequestStatus status = NetworkErrorHandler::statusFromError(std::current_exception());
        if (self)
            setState(m_state.copyWith({.status = status, .clearErrorMessage = true}));
        co_return;
    }

    // Reached only after a successful load, since the other paths return above. The controller was
    // checked after the last await, so its members can still be used.
    if (isConnected())
        co_await offerPendingOrders(false);
}

// Does nothing without a pendingSync. No member is read after the await, so the controller may go
// while the prompt is open.
QCoro::Task<void> MenuCubit::offerPendingOrders(bool force)
{
    // The prompt is process-wide and outlives this controller.
    if (m_context.pendingSync)
        co_await m_context.pendingSync->promptPending(m_orders, force);
}

// The ids are taken by value, so they stay in the coroutine's frame and can be used again after
// the await to mark the products.
QCoro::Task<SaveFavoritesResult> MenuCubit::saveFavorites(QList<int> productIds)
{
    QPointer<MenuCubit> self(this);
    MenuCatalogEntity catalog;
    try {
        catalog = co_await m_menu.saveFavorites(productIds);
    } catch (const NoInternetException &) {
        logFailure(lcOrders, "Saving the favorites", std::current_exception());
        co_return SaveFavoritesResult::noInternet;
    } catch (const RemoteApiException &) {
        logFailure(lcOrders, "Saving the favorites", std::current_exception());
        co_return SaveFavoritesResult::failure;
    } catch (...) {
        logFailure(lcOrders, "Saving the favorites", std::current_exception());
        // Other exceptions are sorted by the network handler: its noInternet status is passed on
        // as such, and any other status becomes a failure.
        co_return NetworkErrorHandler::statusFromError(std::current_exception()) == RequestStatus::noInternet
            ? SaveFavoritesResult::noInternet
            : SaveFavoritesResult::failure;
    }
    // The favourites are stored by now, so the result is a success even without the controller;
    // only the state update is skipped.
    if (!self)
        co_return SaveFavoritesResult::success;

    // Used only for lookup, so the order of the ids does not matter here. With ids 7 and 3, those
    // two products are marked and the rest are unmarked, earlier favourites included.
    const QSet<int> favorites(productIds.cbegin(), productIds.cend());
    // Marked in the catalog's own list, so that the state keeps one copy of the products.
    for (MenuProductEntity &product : catalog.products)
        product.isFavorite = favorites.contains(product.id);
    // Edits made while the store answered are kept: the cart is read again here.
    const QList<CartLineEntity> cart = cartWithUpdatedProducts(m_state.cart, catalog.products);
    setState(m_state.copyWith({.catalog = catalog, .products = catalog.products, .cart = cart}));
    co_return SaveFavoritesResult::success;
}
