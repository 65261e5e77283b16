// Placing and parking orders: the operations of MenuCubit that end or park the current cart.
#include "presentation/order/menu_cubit.h"

#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/utils/uuid_v4.h"
#include "data/core/dto/place_order_request.h"
#include "domain/pricing/order_tax_calculator.h"
#include "domain/repositories/held_orders_repository.h"
#include "domain/repositories/orders_repository.h"

#include <QDateTime>

#include <chrono>

namespace {

constexpr qsizetype productNameLimit = 255;

QString twoDecimals(double amount)
{
    return QString::number(OrderTaxCalculator::roundMoney(amount), 'f', 2);
}

QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

bool isNoInternet(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        return true;
    } catch (...) {
        return NetworkErrorHandler::statusFromError(failure) == RequestStatus::noInternet;
    }
}

const QList<HeldOrderEntity> &parkedList(const MenuState &state, StoredOrderKind kind)
{
    return kind == StoredOrderKind::saved ? state.heldOrders : state.onHoldOrders;
}

MenuStatePatch parkedListPatch(StoredOrderKind kind, const QList<HeldOrderEntity> &orders)
{
    MenuStatePatch patch;
    if (kind == StoredOrderKind::saved)
        patch.heldOrders = orders;
    else
        patch.onHoldOrders = orders;
    return patch;
}

} // namespace

bool MenuCubit::shouldQueueFailedOrder(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NoInternetException &) {
        return true;
    } catch (const RemoteApiException &error) {
        const int status = error.statusCode();
        return status == 0 || status == 408 || status == 429 || status >= 500;
    } catch (...) {
        return NetworkErrorHandler::statusFromError(failure) == RequestStatus::noInternet;
    }
}

bool MenuCubit::isOfflineFailure(const std::exception_ptr &failure) const
{
    return isNoInternet(failure) || !isConnected();
}

PlacedOrderEntity MenuCubit::queuedOrderFromRequest(const PlaceOrderRequest &request)
{
    double discount = 0.0;
    for (const PlaceOrderItemRequest &item : request.items)
        discount += item.discountAmount;
    return PlacedOrderEntity{.id = QString(),
                             .subtotal = twoDecimals(request.subtotal),
                             .discountAmount = twoDecimals(discount),
                             .total = twoDecimals(request.total),
                             .eInvoice = std::nullopt};
}

PlaceOrderRequest MenuCubit::buildLiveOrderRequest(int channelId, const std::optional<QString> &paymentMethodName,
                                                   std::optional<int> paymentMethodId) const
{
    const TaxPricingMode mode = m_state.catalog ? m_state.catalog->taxPricingMode : TaxPricingMode::exclusive;
    QList<OrderTaxLine> taxLines;
    taxLines.reserve(m_state.cart.size());
    for (const CartLineEntity &line : m_state.cart)
        taxLines.append({.quantity = line.quantity, .unitPrice = line.unitPrice,
                         .taxRatePercentage = line.product.taxRatePercentage});
    const OrderTaxSummary summary = OrderTaxCalculator::calculate(m_state.appliedDiscount, taxLines, mode);

    PlaceOrderRequest request;
    request.channelId = channelId;
    if (!m_state.appliedDiscount.isNone())
        request.discountNote = m_state.appliedDiscount.displayLabel();
    request.placedOffline = !isConnected();
    request.subtotal = summary.linesTotalBeforeDiscount;
    request.total = summary.linesTotalAfterTax;
    request.pricingMode = mode == TaxPricingMode::inclusive ? QStringLiteral("inclusive") : QStringLiteral("exclusive");

    for (qsizetype i = 0; i < m_state.cart.size(); ++i) {
        const CartLineEntity &line = m_state.cart.at(i);
        const PricedOrderLine &priced = summary.lines.at(i);
        PlaceOrderItemRequest item;
        item.productId = line.product.id;
        if (line.variant)
            item.productVariantId = line.variant->id;
        else if (const auto variant = line.product.defaultVariant())
            item.productVariantId = variant->id;
        item.productName = line.orderName().left(productNameLimit);
        item.quantity = line.quantity;
        item.unitPrice = priced.unitPrice;
        item.totalBeforeDiscount = priced.totalBeforeDiscount;
        item.discountAmount = priced.discountAmount;
        item.totalAfterDiscount = priced.totalAfterDiscount;
        item.taxPercentage = priced.taxRate;
        item.taxAmount = priced.taxAmount;
        item.totalAfterTax = priced.totalAfterTax;
        for (const SelectedToppingEntity &topping : line.toppings)
            item.toppings.append({.toppingId = topping.toppingId, .quantity = topping.quantity});
        request.items.append(item);
    }

    if (paymentMethodName && !paymentMethodName->trimmed().isEmpty())
        request.payment = PlaceOrderPaymentRequest{.method = paymentMethodName->trimmed(),
                                                   .paymentMethodId = paymentMethodId,
                                                   .amount = std::nullopt};
    return request;
}

QCoro::Task<PlaceOrderOutcome> MenuCubit::placeLiveOrder(std::optional<QString> paymentMethodName,
                                                        std::optional<int> paymentMethodId)
{
    if (m_state.isPlacingOrder)
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::failure};
    if (m_state.cart.isEmpty())
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::emptyCart};
    if (!m_state.selectedChannelId)
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::noChannel};

    QPointer<MenuCubit> self(this);
    // The repository outlives the controller; `this` may not after the first wait.
    OrdersRepository &orders = m_orders;
    setState(m_state.copyWith({.isPlacingOrder = true}));
    const PlaceOrderRequest request = buildLiveOrderRequest(*m_state.selectedChannelId, paymentMethodName,
                                                            paymentMethodId);
    // One key for the attempt and its queued copy: an answer lost after the backend took the order
    // must not turn into a second order on upload.
    const QString key = UuidV4::generate();
    std::exception_ptr failure;
    try {
        const PlacedOrderEntity placed = co_await orders.placeLiveOrder(request, key);
        if (self)
            setState(m_state.copyWith({.cart = QList<CartLineEntity>{}, .appliedDiscount = AppliedDiscount{},
                                       .isPlacingOrder = false}));
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::success, .order = placed};
    } catch (...) {
        failure = std::current_exception();
    }

    if (shouldQueueFailedOrder(failure)) {
        bool queued = false;
        try {
            const bool placedOffline = self ? isOfflineFailure(failure) : isNoInternet(failure);
            co_await orders.enqueueOfflineOrder(placedOffline, request, key);
            queued = true;
        } catch (...) {
            // The queue failing too: the first failure is what the cashier must see.
        }
        if (queued) {
            if (self && isConnected()) {
                co_await offerPendingOrders(true);
            }
            if (self)
                setState(m_state.copyWith({.cart = QList<CartLineEntity>{}, .appliedDiscount = AppliedDiscount{},
                                           .isPlacingOrder = false}));
            co_return PlaceOrderOutcome{.result = PlaceOrderResult::queuedOffline,
                                        .order = queuedOrderFromRequest(request)};
        }
    }

    if (self)
        setState(m_state.copyWith({.isPlacingOrder = false}));
    if (isNoInternet(failure))
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::noInternet};
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteApiException &error) {
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::failure, .message = error.message()};
    } catch (...) {
    }
    co_return PlaceOrderOutcome{.result = PlaceOrderResult::failure, .message = failureText(failure)};
}

QCoro::Task<HoldOrderResult> MenuCubit::holdCurrentOrder(QString name)
{
    return parkCurrentOrder(std::move(name), StoredOrderKind::saved);
}

QCoro::Task<HoldOrderResult> MenuCubit::suspendCurrentOrder(QString name)
{
    return parkCurrentOrder(std::move(name), StoredOrderKind::onHold);
}

QCoro::Task<HoldOrderResult> MenuCubit::parkCurrentOrder(QString name, StoredOrderKind kind)
{
    const QString trimmed = name.trimmed();
    if (m_state.cart.isEmpty())
        co_return HoldOrderResult::emptyCart;
    if (trimmed.isEmpty())
        co_return HoldOrderResult::failure;
    const QString lowered = trimmed.toLower();
    for (const HeldOrderEntity &order : parkedList(m_state, kind)) {
        if (order.name.toLower() == lowered)
            co_return HoldOrderResult::duplicateName;
    }

    const QString prefix = kind == StoredOrderKind::saved ? QStringLiteral("held_") : QStringLiteral("onhold_");
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const HeldOrderEntity order{.id = prefix + QString::number(micros),
                                .name = trimmed,
                                .lines = m_state.cart,
                                .heldAt = QDateTime::currentDateTime()};

    QPointer<MenuCubit> self(this);
    HeldOrdersRepository &store = m_heldOrders;
    QList<HeldOrderEntity> reloaded;
    try {
        if (kind == StoredOrderKind::saved) {
            co_await store.saveHeldOrder(order);
            reloaded = co_await store.loadHeldOrders();
        } else {
            co_await store.saveOnHoldOrder(order);
            reloaded = co_await store.loadOnHoldOrders();
        }
    } catch (...) {
        co_return HoldOrderResult::failure;
    }
    if (self) {
        MenuStatePatch patch = parkedListPatch(kind, reloaded);
        patch.cart = QList<CartLineEntity>{};
        patch.appliedDiscount = AppliedDiscount{};
        setState(m_state.copyWith(patch));
    }
    co_return HoldOrderResult::success;
}

QCoro::Task<UnholdOrderResult> MenuCubit::unholdOrder(QString id)
{
    return openParkedOrder(std::move(id), StoredOrderKind::saved);
}

QCoro::Task<UnholdOrderResult> MenuCubit::resumeOnHoldOrder(QString id)
{
    return openParkedOrder(std::move(id), StoredOrderKind::onHold);
}

QCoro::Task<UnholdOrderResult> MenuCubit::openParkedOrder(QString id, StoredOrderKind kind)
{
    std::optional<HeldOrderEntity> order;
    for (const HeldOrderEntity &candidate : parkedList(m_state, kind)) {
        if (candidate.id == id) {
            order = candidate;
            break;
        }
    }
    if (!order)
        co_return UnholdOrderResult::notFound;
    if (!m_state.cart.isEmpty())
        co_return UnholdOrderResult::cartNotEmpty;

    std::optional<int> channelId;
    for (const CartLineEntity &line : order->lines) {
        if (line.channelId) {
            channelId = line.channelId;
            break;
        }
    }
    if (!channelId)
        channelId = m_state.selectedChannelId;

    MenuStatePatch patch;
    if (kind == StoredOrderKind::onHold) {
        QPointer<MenuCubit> self(this);
        HeldOrdersRepository &store = m_heldOrders;
        QList<HeldOrderEntity> reloaded;
        try {
            co_await store.deleteOnHoldOrder(id);
            reloaded = co_await store.loadOnHoldOrders();
        } catch (...) {
            co_return UnholdOrderResult::failure;
        }
        if (!self)
            co_return UnholdOrderResult::success;
        patch.onHoldOrders = reloaded;
    }
    // Read after the wait: the cart is filled only from the state of this moment.
    patch.cart = channelId ? remapCartToChannel(order->lines, *channelId) : order->lines;
    if (channelId)
        patch.selectedChannelId = channelId;
    setState(m_state.copyWith(patch));
    co_return UnholdOrderResult::success;
}

QCoro::Task<void> MenuCubit::reloadParkedOrders(StoredOrderKind kind)
{
    QPointer<MenuCubit> self(this);
    QList<HeldOrderEntity> orders;
    try {
        if (kind == StoredOrderKind::saved)
            orders = co_await m_heldOrders.loadHeldOrders();
        else
            orders = co_await m_heldOrders.loadOnHoldOrders();
    } catch (...) {
        co_return; // the list on screen stays as it was
    }
    if (self)
        setState(m_state.copyWith(parkedListPatch(kind, orders)));
}

QCoro::Task<void> MenuCubit::loadHeldOrders()
{
    return reloadParkedOrders(StoredOrderKind::saved);
}

QCoro::Task<void> MenuCubit::loadOnHoldOrders()
{
    return reloadParkedOrders(StoredOrderKind::onHold);
}

QCoro::Task<bool> MenuCubit::deleteParkedOrder(QString id, StoredOrderKind kind)
{
    QPointer<MenuCubit> self(this);
    HeldOrdersRepository &store = m_heldOrders;
    QList<HeldOrderEntity> orders;
    try {
        if (kind == StoredOrderKind::saved) {
            co_await store.deleteHeldOrder(id);
            orders = co_await store.loadHeldOrders();
        } else {
            co_await store.deleteOnHoldOrder(id);
            orders = co_await store.loadOnHoldOrders();
        }
    } catch (...) {
        co_return false;
    }
    if (self)
        setState(m_state.copyWith(parkedListPatch(kind, orders)));
    co_return true;
}

QCoro::Task<bool> MenuCubit::deleteHeldOrder(QString id)
{
    return deleteParkedOrder(std::move(id), StoredOrderKind::saved);
}

QCoro::Task<bool> MenuCubit::deleteOnHoldOrder(QString id)
{
    return deleteParkedOrder(std::move(id), StoredOrderKind::onHold);
}
