#pragma once

#include "presentation/order/menu_state.h"
#include "domain/entities/pending_order_entity.h"
#include "domain/entities/placed_order_entity.h"
#include "domain/orders/place_order_request.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <optional>

class AuthSessionHolder;
class HeldOrdersRepository;
class MenuRepository;
class NoInternetController;
class OrdersRepository;
class PendingOrdersSyncController;

enum class AddProductSearchResult { added, notFound, noChannel, empty, ambiguous, needsMiscDetails, needsOptions };

struct AddProductSearchOutcome
{
    AddProductSearchResult result = AddProductSearchResult::empty;
    // For needsOptions: what the options dialog opens with.
    std::optional<MenuProductEntity> product{};
    std::optional<ProductVariantEntity> variant{};
};

enum class SaveFavoritesResult { success, noInternet, failure };

enum class PlaceOrderResult { success, queuedOffline, emptyCart, noChannel, noInternet, failure };

struct PlaceOrderOutcome
{
    PlaceOrderResult result = PlaceOrderResult::failure;
    std::optional<QString> message{};
    std::optional<PlacedOrderEntity> order{};
    // The journal key of a placed or queued order whose printing is owed: `notePrinted` it once printed.
    QString printKey{};
};

enum class HoldOrderResult { success, emptyCart, duplicateName, failure };
enum class UnholdOrderResult { success, notFound, cartNotEmpty, failure };

// Process-wide objects the order screen's controller reads besides its repositories.
struct MenuCubitContext
{
    AuthSessionHolder *session = nullptr;
    NoInternetController *connectivity = nullptr;
    PendingOrdersSyncController *pendingSync = nullptr; // may be absent (no notice offered)
};

// The controller behind the order screen: catalog, channel, navigation, cart edits, placing and
// parking. Cart edits are synchronous replacements of the state; the rest awaits repositories and
// reads the state again afterwards.
class MenuCubit : public QObject
{
    Q_OBJECT
public:
    MenuCubit(HeldOrdersRepository &heldOrders, OrdersRepository &orders, MenuRepository &menu,
              MenuCubitContext context, QObject *parent = nullptr);
    ~MenuCubit() override;

    const MenuState &state() const { return m_state; }

    QCoro::Task<void> loadMenuCatalog();

    void selectChannel(std::optional<int> channelId);
    void navigateToRoot();
    void navigateToBreadcrumb(int index);
    void onCategoryTap(const MenuCategoryEntity &category);
    void enterCategory(int categoryId);
    void selectLeafCategory(int categoryId);
    void setMenuQuery(const QString &text);
    void toggleFavoritesOnly();

    void addProduct(const MenuProductEntity &product, const std::optional<ProductVariantEntity> &variant = std::nullopt,
                    const QList<SelectedToppingEntity> &toppings = {});
    AddProductSearchOutcome addProductBySearch(const QString &text);
    void addMiscItem(const QString &name, double price);
    void increment(const CartLineEntity &line);
    void decrement(const CartLineEntity &line);
    void remove(const CartLineEntity &line);
    void overrideLinePrice(const CartLineEntity &line, double price);
    void updateLineConfiguration(const CartLineEntity &line, const QList<SelectedToppingEntity> &toppings,
                                 const ProductVariantEntity &variant);
    QCoro::Task<SaveFavoritesResult> saveFavorites(QList<int> productIds);
    void setAppliedDiscount(const AppliedDiscount &discount);
    void clearCart();

    // `printJob`: what the placement prints, written with the journal row so a till that stops before
    // printing finds it at its next start (none when empty).
    QCoro::Task<PlaceOrderOutcome> placeLiveOrder(std::optional<QString> paymentMethodName = std::nullopt,
                                                  std::optional<int> paymentMethodId = std::nullopt,
                                                  QString printJob = {});
    // The printing of a placement ended (printed or failed in front of the cashier): nothing is owed.
    void notePrinted(const QString &printKey);
    // Placements a till that stopped never printed, this session's; none when they cannot be read.
    QCoro::Task<QList<UnprintedOrderEntity>> unprintedOrders();
    void dismissUnprinted(const QString &printKey);
    // The e-invoice kept for a placed order; none when there is none or it cannot be read.
    QCoro::Task<std::optional<EInvoiceEntity>> findOrderInvoice(QString orderId);
    QCoro::Task<HoldOrderResult> holdCurrentOrder(QString name);
    QCoro::Task<HoldOrderResult> suspendCurrentOrder(QString name);
    QCoro::Task<UnholdOrderResult> unholdOrder(QString id);
    QCoro::Task<UnholdOrderResult> resumeOnHoldOrder(QString id);
    QCoro::Task<void> loadHeldOrders();
    QCoro::Task<void> loadOnHoldOrders();
    QCoro::Task<bool> deleteHeldOrder(QString id);
    QCoro::Task<bool> deleteOnHoldOrder(QString id);

    // Pure rules, public for the screens and tests.
    // 400–499 but 408 and 429: the backend definitely did not take the order.
    static bool isOrderRefusal(int status);
    static bool shouldQueueFailedOrder(const std::exception_ptr &failure);
    static PlacedOrderEntity queuedOrderFromRequest(const PlaceOrderRequest &request);
    PlaceOrderRequest buildLiveOrderRequest(int channelId, const std::optional<QString> &paymentMethodName,
                                            std::optional<int> paymentMethodId) const;
    QList<CartLineEntity> remapCartToChannel(const QList<CartLineEntity> &cart, int channelId) const;

signals:
    void stateChanged(const MenuState &state);

private:
    void setState(MenuState state);
    // Starts building the search index of the state's products on a worker thread, once per list.
    void buildSearchIndexInBackground();
    bool isConnected() const;

    std::optional<int> defaultChannelId() const;
    std::optional<QString> slugForChannel(std::optional<int> channelId, const MenuProductEntity &product) const;
    std::optional<ProductVariantEntity> variantForLine(const CartLineEntity &line) const;
    double catalogUnitPrice(const CartLineEntity &line) const;
    QList<CartLineEntity> cartWithUpdatedProducts(const QList<CartLineEntity> &cart,
                                                  const QList<MenuProductEntity> &products) const;
    CartLineEntity refreshLine(const CartLineEntity &line, const MenuProductEntity &product,
                               std::optional<int> channelId) const;
    qsizetype indexOfLine(const CartLineEntity &line) const;

    QCoro::Task<void> offerPendingOrders(bool force);
    static QCoro::Task<bool> settleJournal(OrdersRepository &orders, QString key, LiveOrderSettlement settlement,
                                           std::optional<QString> orderId = std::nullopt);
    QCoro::Task<HoldOrderResult> parkCurrentOrder(QString name, StoredOrderKind kind);
    QCoro::Task<UnholdOrderResult> openParkedOrder(QString id, StoredOrderKind kind);
    static QCoro::Task<void> restoreOnHoldOrder(HeldOrdersRepository &store, HeldOrderEntity order);
    QCoro::Task<bool> deleteParkedOrder(QString id, StoredOrderKind kind);
    QCoro::Task<void> reloadParkedOrders(StoredOrderKind kind);

    // The body and key of a live placement that ended without a definite outcome and could not be
    // queued either: the backend may hold that key already, so trying the same cart again reuses them.
    struct PreparedLiveOrder
    {
        QList<CartLineEntity> cart;
        AppliedDiscount discount;
        int channelId = 0;
        std::optional<QString> paymentMethodName;
        std::optional<int> paymentMethodId;
        PlaceOrderRequest request;
        QString key;
    };

    HeldOrdersRepository &m_heldOrders;
    OrdersRepository &m_orders;
    MenuRepository &m_menu;
    MenuCubitContext m_context;
    MenuState m_state;
    bool m_openingParkedOrder = false;
    std::optional<PreparedLiveOrder> m_unsettledOrder;
};
