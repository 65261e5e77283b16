// Placing and parking orders: the operations of MenuCubit that end or park the current cart.
#include "presentation/order/menu_cubit.h"

#include "core/localization/app_language.h"
#include "core/logging/log_categories.h"
#include "core/network/network_error_handler.h"
#include "core/network/no_internet_exception.h"
#include "core/network/remote_api_exception.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/utils/launch_task.h"
#include "core/utils/uuid_v4.h"
#include "domain/orders/place_order_request.h"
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

bool MenuCubit::isOrderRefusal(int status)
{
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

bool MenuCubit::shouldQueueFailedOrder(const std::exception_ptr &failure)
{
    // Only a definite refusal keeps the cart. Any other outcome (no answer, a temporary failure, an
    // answer that is ambiguous or cannot be read) may mean the backend took the order, so it is queued
    // under the same key and the upload settles it without a second order.
    try {
        std::rethrow_exception(failure);
    } catch (const RemoteApiException &error) {
        return !isOrderRefusal(error.statusCode());
    } catch (...) {
        return true;
    }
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
        item.productName = line.orderName(AppLanguage::current()).left(productNameLimit);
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
                                                        std::optional<int> paymentMethodId, QString printJob)
{
    if (m_state.isCartBusy())
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::failure};
    if (m_state.cart.isEmpty())
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::emptyCart};
    if (!m_state.selectedChannelId)
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::noChannel};

    QPointer<MenuCubit> self(this);
    // The repository outlives the controller; `this` may not after the first wait.
    OrdersRepository &orders = m_orders;
    const int channelId = *m_state.selectedChannelId;
    // One body and one key for the attempt and its queued copy: an answer lost after the backend
    // took the order must not turn into a second order, or a refused upload, later. The same cart
    // tried again after an unsettled attempt goes out under that attempt's key.
    const bool sameAsUnsettled = m_unsettledOrder && m_unsettledOrder->cart == m_state.cart
                                 && m_unsettledOrder->discount == m_state.appliedDiscount
                                 && m_unsettledOrder->channelId == channelId
                                 && m_unsettledOrder->paymentMethodName == paymentMethodName
                                 && m_unsettledOrder->paymentMethodId == paymentMethodId;
    if (!sameAsUnsettled) {
        m_unsettledOrder = PreparedLiveOrder{
            .cart = m_state.cart,
            .discount = m_state.appliedDiscount,
            .channelId = channelId,
            .paymentMethodName = paymentMethodName,
            .paymentMethodId = paymentMethodId,
            .request = orders.prepareLiveOrder(buildLiveOrderRequest(channelId, paymentMethodName, paymentMethodId)),
            .key = UuidV4::generate()};
    }
    const PlaceOrderRequest request = m_unsettledOrder->request;
    const QString key = m_unsettledOrder->key;
    setState(m_state.copyWith({.isPlacingOrder = true}));

    // Written down before it leaves: a till that dies during the send finds it queued at its next start.
    bool journaled = false;
    try {
        co_await orders.journalLiveOrder(request, key, printJob);
        journaled = true;
    } catch (...) {
        // The sale still goes out live; only its copy on disk is missing.
        qCCritical(lcOrders).noquote() << "Order" << key << "not written to the journal before sending:"
                                       << failureText(std::current_exception());
    }

    std::exception_ptr failure;
    try {
        const PlacedOrderEntity placed = co_await orders.placeLiveOrder(request, key);
        if (journaled)
            co_await settleJournal(orders, key, LiveOrderSettlement::placed, placed.id);
        if (self) {
            m_unsettledOrder.reset();
            setState(m_state.copyWith({.cart = QList<CartLineEntity>{}, .appliedDiscount = AppliedDiscount{},
                                       .isPlacingOrder = false}));
        }
        co_return PlaceOrderOutcome{.result = PlaceOrderResult::success, .order = placed,
                                    .printKey = journaled && !printJob.isEmpty() ? key : QString()};
    } catch (...) {
        failure = std::current_exception();
    }

    const bool queue = shouldQueueFailedOrder(failure);
    qCWarning(lcOrders).noquote() << "Order" << key << "not placed live:" << failureText(failure)
                                  << (queue ? "- queueing it" : "- refused, the cart stays");
    if (queue) {
        bool queued = false;
        // The journal row is the queued copy, byte for byte what was sent.
        if (journaled)
            queued = co_await settleJournal(orders, key, LiveOrderSettlement::queued);
        if (!queued) {
            try {
                co_await orders.enqueueSentOrder(request, key);
                queued = true;
            } catch (...) {
                // The queue failing too: the first failure is what the cashier must see.
                qCCritical(lcOrders).noquote() << "Order" << key << "could not be queued:"
                                               << failureText(std::current_exception());
            }
        }
        if (queued) {
            if (self) {
                m_unsettledOrder.reset();
                if (m_context.pendingSync)
                    m_context.pendingSync->noteQueued();
            }
            if (self && isConnected()) {
                co_await offerPendingOrders(true);
            }
            if (self)
                setState(m_state.copyWith({.cart = QList<CartLineEntity>{}, .appliedDiscount = AppliedDiscount{},
                                           .isPlacingOrder = false}));
            co_return PlaceOrderOutcome{.result = PlaceOrderResult::queuedOffline,
                                        .order = queuedOrderFromRequest(request),
                                        .printKey = journaled && !printJob.isEmpty() ? key : QString()};
        }
    } else {
        // Refused for good: nothing of it stays on disk, and another try is a new order.
        if (journaled)
            co_await settleJournal(orders, key, LiveOrderSettlement::refused);
        if (self)
            m_unsettledOrder.reset();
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
    // Logged above; the cashier reads the screen's own failure text.
    co_return PlaceOrderOutcome{.result = PlaceOrderResult::failure};
}

QCoro::Task<bool> MenuCubit::settleJournal(OrdersRepository &orders, QString key, LiveOrderSettlement settlement,
                                           std::optional<QString> orderId)
{
    try {
        co_await orders.settleLiveOrder(key, settlement, std::move(orderId));
        co_return true;
    } catch (...) {
        // A row left in flight is queued at the next start, and its key settles any duplicate.
        qCCritical(lcOrders).noquote() << "Journal row of order" << key << "not settled:"
                                       << failureText(std::current_exception());
        co_return false;
    }
}

namespace {

QCoro::Task<void> forgetPrint(OrdersRepository &orders, QString printKey, bool dismissed)
{
    try {
        if (dismissed)
            co_await orders.dismissUnprintedOrder(printKey);
        else
            co_await orders.markOrderPrinted(printKey);
    } catch (...) {
        // Left on disk, it is offered once more at the next start: printed twice rather than never.
        qCWarning(lcOrders).noquote() << "Print record of order" << printKey << "not cleared:"
                                      << failureText(std::current_exception());
    }
}

} // namespace

void MenuCubit::notePrinted(const QString &printKey)
{
    if (!printKey.isEmpty())
        launchTask(forgetPrint(m_orders, printKey, false));
}

void MenuCubit::dismissUnprinted(const QString &printKey)
{
    if (!printKey.isEmpty())
        launchTask(forgetPrint(m_orders, printKey, true));
}

QCoro::Task<std::optional<EInvoiceEntity>> MenuCubit::findOrderInvoice(QString orderId)
{
    OrdersRepository &orders = m_orders;
    try {
        co_return co_await orders.findOrderInvoice(std::move(orderId));
    } catch (...) {
        // Printed without its QR code rather than not at all.
        qCWarning(lcOrders).noquote() << "The e-invoice of a placed order cannot be read:" << failureText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<QList<UnprintedOrderEntity>> MenuCubit::unprintedOrders()
{
    OrdersRepository &orders = m_orders;
    try {
        co_return co_await orders.unprintedOrders();
    } catch (...) {
        qCWarning(lcOrders).noquote() << "The orders left unprinted cannot be read:" << failureText(std::current_exception());
    }
    co_return QList<UnprintedOrderEntity>{};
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
    // The cart being placed is not parked (that copy could be placed a second time later), nor one
    // being parked already.
    if (m_state.isCartBusy())
        co_return HoldOrderResult::failure;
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
    std::optional<QList<HeldOrderEntity>> reloaded;
    // The cart stays as it is until the parked copy is on disk: no placement, no other parking, no
    // line added in between that the emptied cart would drop.
    setState(m_state.copyWith({.isParkingOrder = true}));
    bool saved = false;
    try {
        if (kind == StoredOrderKind::saved) {
            co_await store.saveHeldOrder(order);
            saved = true;
            reloaded = co_await store.loadHeldOrders();
        } else {
            co_await store.saveOnHoldOrder(order);
            saved = true;
            reloaded = co_await store.loadOnHoldOrders();
        }
    } catch (...) {
        qCWarning(lcOrders).noquote() << "Order" << (saved ? "parked, but its list not reloaded:" : "not parked:")
                                      << failureText(std::current_exception());
    }
    if (!self)
        co_return saved ? HoldOrderResult::success : HoldOrderResult::failure;
    if (!saved) {
        setState(m_state.copyWith({.isParkingOrder = false}));
        co_return HoldOrderResult::failure;
    }
    // Parked even when its list could not be read back: the list on screen gains it by hand.
    MenuStatePatch patch = parkedListPatch(kind, reloaded ? *reloaded : parkedList(m_state, kind) + QList{order});
    patch.cart = QList<CartLineEntity>{};
    patch.appliedDiscount = AppliedDiscount{};
    patch.isParkingOrder = false;
    setState(m_state.copyWith(patch));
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
    // One open at a time and none during a placement: each could otherwise fill the cart twice or
    // put an order back that is already in the cart.
    if (m_state.isPlacingOrder || m_openingParkedOrder)
        co_return UnholdOrderResult::failure;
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
        m_openingParkedOrder = true;
        bool deleted = false;
        std::exception_ptr failure;
        try {
            co_await store.deleteOnHoldOrder(id);
            deleted = true;
            reloaded = co_await store.loadOnHoldOrders();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            qCWarning(lcOrders).noquote() << "Held order" << id << "not resumed:" << failureText(failure);
            // Its row is gone but no cart holds it: it goes back, or it would be lost.
            if (deleted) {
                co_await restoreOnHoldOrder(store, *order);
                if (self)
                    co_await reloadParkedOrders(StoredOrderKind::onHold);
            }
            if (self)
                m_openingParkedOrder = false;
            co_return UnholdOrderResult::failure;
        }
        if (!self) {
            // Nobody is left to take the order into a cart: keep it parked.
            co_await restoreOnHoldOrder(store, *order);
            co_return UnholdOrderResult::failure;
        }
        m_openingParkedOrder = false;
        // The cart may have been filled during the wait: the order goes back to its list.
        if (!m_state.cart.isEmpty() || m_state.isPlacingOrder) {
            co_await restoreOnHoldOrder(store, *order);
            if (self)
                co_await reloadParkedOrders(StoredOrderKind::onHold);
            co_return UnholdOrderResult::cartNotEmpty;
        }
        patch.onHoldOrders = reloaded;
    }
    patch.cart = channelId ? remapCartToChannel(order->lines, *channelId) : order->lines;
    if (channelId)
        patch.selectedChannelId = channelId;
    setState(m_state.copyWith(patch));
    co_return UnholdOrderResult::success;
}

QCoro::Task<void> MenuCubit::restoreOnHoldOrder(HeldOrdersRepository &store, HeldOrderEntity order)
{
    try {
        co_await store.saveOnHoldOrder(order);
    } catch (...) {
        qCCritical(lcOrders).noquote() << "Held order" << order.id << "could not be put back:"
                                       << failureText(std::current_exception());
    }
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
        // The list on screen stays as it was.
        qCWarning(lcOrders).noquote() << "Parked orders not reloaded:" << failureText(std::current_exception());
        co_return;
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
        qCWarning(lcOrders).noquote() << "Parked order" << id << "not deleted:" << failureText(std::current_exception());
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
