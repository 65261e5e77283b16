#include "presentation/order/place_order_flow.h"

#include "core/localization/app_language.h"
#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/network/api_failure_message.h"
#include "core/session/auth_session_holder.h"
#include "core/session/sale_activity.h"
#include "core/utils/launch_task.h"
#include "domain/repositories/payment_methods_repository.h"
#include "presentation/order/menu_cubit.h"
#include "presentation/order/place_order_flow_ui.h"
#include "presentation/order/printing/order_receipt.h"
#include "presentation/order/printing/placed_order_printer.h"
#include "presentation/order/printing/print_job_record.h"

#include <QTimer>

#include <exception>
#include <memory>

namespace {

// The offline prompt's "Try again": asked while the prompt is open, it is run once the prompt has
// closed (the run still under way would drop it otherwise); asked later, it starts a run of its own.
struct RetryRequest
{
    bool promptOpen = true;
    bool asked = false;
};

QString channelNameOf(const QList<ChannelEntity> &channels, int channelId)
{
    QString name;
    for (const ChannelEntity &channel : channels) {
        if (channel.id == channelId)
            name = channel.name;
    }
    return name;
}

} // namespace

PlaceOrderFlow::PlaceOrderFlow(PlaceOrderFlowServices services, PlaceOrderFlowUi &ui, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_ui(&ui)
{
}

PlaceOrderFlow::~PlaceOrderFlow() = default;

bool PlaceOrderFlow::isNormalChannel(const QList<ChannelEntity> &channels, int channelId)
{
    const auto normal = QStringLiteral("normal");
    for (const ChannelEntity &channel : channels) {
        if (channel.id == channelId)
            return channel.slug.toLower() == normal || channel.name.toLower() == normal;
    }
    return true;
}

QCoro::Task<void> PlaceOrderFlow::run()
{
    if (m_running || !m_ui)
        co_return;
    m_running = true;
    const quint64 ticket = ++m_runs;
    const QPointer<PlaceOrderFlow> self(this);
    bool again = true;
    while (again) {
        std::exception_ptr failure;
        try {
            again = co_await attempt(ticket);
        } catch (...) {
            failure = std::current_exception();
            again = false;
        }
        if (!self)
            co_return;
        if (failure)
            logFailure(lcOrders, "Placing the order", failure);
    }
    release(ticket);
}

void PlaceOrderFlow::release(quint64 ticket)
{
    if (ticket != m_runs)
        return;
    m_running = false;
    if (m_missedPrintsWaiting) {
        m_missedPrintsWaiting = false;
        QTimer::singleShot(0, this, [this] { launchTask(printMissedOrders()); });
    }
}

QCoro::Task<std::optional<PaymentMethodEntity>> PlaceOrderFlow::pickPaymentMethod()
{
    const QPointer<PlaceOrderFlow> self(this);
    const QPointer<PlaceOrderFlowUi> ui = m_ui;
    if (!ui)
        co_return std::nullopt;
    AuthSessionHolder &session = m_services.session;
    QList<PaymentMethodEntity> methods = session.activePaymentMethods();
    if (methods.isEmpty()) {
        ui->setBusy(true);
        try {
            const QList<PaymentMethodEntity> fetched = co_await m_services.paymentMethods.getPaymentMethods();
            if (self) {
                session.setPaymentMethods(fetched);
                methods = session.activePaymentMethods();
            }
        } catch (...) {
            logFailure(lcOrders, "Loading the payment methods", std::current_exception());
            methods.clear();
        }
        if (ui)
            ui->setBusy(false);
        if (!self || !ui)
            co_return std::nullopt;
    }
    if (methods.isEmpty()) {
        ui->showPopup(S::orderPaymentMethodsEmpty());
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<PaymentMethodEntity>> choosing = ui->choosePaymentMethod(methods);
    const std::optional<PaymentMethodEntity> chosen = co_await std::move(choosing);
    co_return chosen;
}

QCoro::Task<bool> PlaceOrderFlow::attempt(quint64 ticket)
{
    const QPointer<PlaceOrderFlow> self(this);
    const QPointer<PlaceOrderFlowUi> ui = m_ui;
    MenuCubit &cubit = m_services.cubit;
    AuthSessionHolder &session = m_services.session;
    if (!ui || cubit.state().isCartBusy())
        co_return false;
    if (cubit.state().cart.isEmpty()) {
        ui->showPopup(S::orderPlaceOrderEmptyCart());
        co_return false;
    }
    const std::optional<int> selectedChannel = cubit.state().selectedChannelId;
    if (!selectedChannel) {
        ui->showPopup(S::orderCartSelectChannelToAdd());
        co_return false;
    }
    const int channelId = *selectedChannel;
    std::optional<PaymentMethodEntity> method;
    if (isNormalChannel(session.channels(), channelId)) {
        method = co_await pickPaymentMethod();
        if (!self || !ui || !method)
            co_return false;
        // The choice gave the cashier time: the controller may be placing already, and a payment
        // chosen for one channel is not one for another.
        if (cubit.state().isCartBusy() || cubit.state().selectedChannelId != channelId)
            co_return false;
    }

    // The receipt is built now, before placing clears the cart.
    const MenuState before = cubit.state();
    const QString channelName = channelNameOf(session.channels(), channelId);
    const QString language = AppLanguage::current();
    const TaxPricingMode mode = before.catalog ? before.catalog->taxPricingMode : TaxPricingMode::exclusive;
    const OrderReceipt receipt =
        OrderReceipt::fromCart(session.branchDisplayName(), session.cashierDisplayName(), before.appliedDiscount,
                               language, before.cart, mode, method ? method->name : channelName);

    std::optional<QString> methodName;
    std::optional<int> methodId;
    if (method) {
        methodName = method->name;
        methodId = method->id;
    }
    // What the placement prints, written down with the order before it is sent.
    PlacedOrderPrintJob job{receipt,
                            PlacedOrderEntity{},
                            before.cart,
                            before.catalog ? before.catalog->categories : QList<MenuCategoryEntity>{},
                            language,
                            channelName,
                            ui->layoutDirection(),
                            QPointer<QObject>(ui.data())};
    // Leaving the till (sign-out, closing, a termination signal) waits for this until the tickets are out.
    SaleActivity::Hold placementHold;
    if (m_services.activity)
        placementHold = m_services.activity->holdPlacement();
    QCoro::Task<PlaceOrderOutcome> placing = cubit.placeLiveOrder(methodName, methodId, PrintJobRecord::encode(job));
    const PlaceOrderOutcome outcome = co_await std::move(placing);
    if (!self || !ui)
        co_return false;
    // Only a placed or queued order has printing left to do.
    if (outcome.result != PlaceOrderResult::success && outcome.result != PlaceOrderResult::queuedOffline)
        placementHold.release();

    switch (outcome.result) {
    case PlaceOrderResult::success:
    case PlaceOrderResult::queuedOffline: {
        bool printed = false;
        if (outcome.order) {
            job.placedOrder = *outcome.order;
            QCoro::Task<bool> printing = printAndSettle(std::move(job), outcome.printKey);
            printed = co_await std::move(printing);
            if (!self || !ui)
                co_return false;
        }
        placementHold.release();
        // Closing the result resumes this flow only on a later turn of the event loop; the next cart
        // must not wait for that.
        release(ticket);
        QCoro::Task<> showing =
            ui->showResult(true, outcome.result == PlaceOrderResult::queuedOffline, std::nullopt, outcome.order);
        co_await std::move(showing);
        if (!self || !ui)
            co_return false;
        if (!printed)
            ui->showPopup(S::orderReceiptPrintFailed());
        emit finished(true, printed);
        break;
    }
    case PlaceOrderResult::emptyCart: ui->showPopup(S::orderPlaceOrderEmptyCart()); break;
    case PlaceOrderResult::noChannel: ui->showPopup(S::orderCartSelectChannelToAdd()); break;
    case PlaceOrderResult::noInternet: {
        const auto request = std::make_shared<RetryRequest>();
        // The task is made before it is awaited: g++ 12 destroys a lambda temporary inside a co_await
        // expression twice.
        QCoro::Task<> prompting = ui->handleNoInternet([self, request] {
            if (request->promptOpen)
                request->asked = true;
            else if (self)
                launchTask(self->run());
        });
        co_await std::move(prompting);
        request->promptOpen = false;
        co_return request->asked;
    }
    case PlaceOrderResult::failure: {
        release(ticket);
        QCoro::Task<> showing = ui->showResult(
            false, false, ApiFailureMessage::resolve(outcome.message, S::orderPlaceOrderFailureMessage()), std::nullopt);
        co_await std::move(showing);
        if (self)
            emit finished(false, false);
        break;
    }
    }
    co_return false;
}

QCoro::Task<bool> PlaceOrderFlow::printAndSettle(PlacedOrderPrintJob job, QString printKey)
{
    const QPointer<PlaceOrderFlow> self(this);
    const QPointer<QObject> screen = job.screen;
    // The function and the controller's address are copied: the flow may be gone before printing ends.
    const auto print = m_services.print;
    MenuCubit *cubit = &m_services.cubit;
    const QPointer<MenuCubit> cubitAlive(cubit);
    bool printed = false;
    try {
        QCoro::Task<bool> printing = print(std::move(job));
        printed = co_await std::move(printing);
    } catch (...) {
        logFailure(lcPrinting, "Printing the order", std::current_exception());
        printed = false;
    }
    // Printing that ran to its end was seen by the cashier, whatever it answered; printing cut short
    // by the screen going away is owed still, and offered at the next start.
    if (self && screen && cubitAlive)
        cubit->notePrinted(printKey);
    co_return printed;
}

QCoro::Task<void> PlaceOrderFlow::printMissedOrders()
{
    if (!m_ui)
        co_return;
    const QPointer<PlaceOrderFlow> self(this);
    const QPointer<PlaceOrderFlowUi> ui = m_ui;
    MenuCubit &cubit = m_services.cubit;
    // Reading holds nothing: F10 pressed meanwhile places as usual.
    QCoro::Task<QList<UnprintedOrderEntity>> reading = cubit.unprintedOrders();
    const QList<UnprintedOrderEntity> missed = co_await std::move(reading);
    if (!self || !ui || missed.isEmpty())
        co_return;
    if (m_running) {
        // Asked once the placement under way has ended.
        m_missedPrintsWaiting = true;
        co_return;
    }
    m_running = true;
    const quint64 ticket = ++m_runs;
    const auto waiting = std::count_if(missed.cbegin(), missed.cend(),
                                       [](const UnprintedOrderEntity &order) { return order.waitingUpload; });
    QCoro::Task<MissedPrintsChoice> asking = ui->askAboutMissedPrints(int(missed.size()), int(waiting));
    const MissedPrintsChoice choice = co_await std::move(asking);
    if (!self || !ui)
        co_return;
    if (choice == MissedPrintsChoice::dismiss) {
        for (const UnprintedOrderEntity &order : missed)
            cubit.dismissUnprinted(order.idempotencyKey);
    } else if (choice == MissedPrintsChoice::print) {
        SaleActivity::Hold hold;
        if (m_services.activity)
            hold = m_services.activity->holdPlacement();
        bool everything = true;
        for (const UnprintedOrderEntity &order : missed) {
            std::optional<PlacedOrderPrintJob> job = PrintJobRecord::decode(order.printJob);
            if (!job) {
                // Kept: another build may read it, and the cashier hears that something did not print.
                everything = false;
                continue;
            }
            job->screen = QPointer<QObject>(ui.data());
            job->placedOrder.id = order.orderId.value_or(QString());
            if (order.orderId) {
                QCoro::Task<std::optional<EInvoiceEntity>> finding = cubit.findOrderInvoice(*order.orderId);
                job->placedOrder.eInvoice = co_await std::move(finding);
                if (!self || !ui)
                    co_return;
            }
            QCoro::Task<bool> printing = printAndSettle(std::move(*job), order.idempotencyKey);
            const bool printed = co_await std::move(printing);
            if (!self || !ui)
                co_return;
            everything = everything && printed;
        }
        ui->showPopup(everything ? S::missedPrintsDone() : S::orderReceiptPrintFailed());
    }
    release(ticket);
}
