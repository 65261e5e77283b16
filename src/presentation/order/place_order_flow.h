#pragma once

#include "domain/entities/channel_entity.h"
#include "domain/entities/payment_method_entity.h"
#include "presentation/order/printing/placed_order_printer.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class AuthSessionHolder;
class MenuCubit;
class PaymentMethodsRepository;
class PlaceOrderFlowUi;
class SaleActivity;

// The services placing an order works with; every one outlives the flow.
struct PlaceOrderFlowServices
{
    MenuCubit &cubit;
    AuthSessionHolder &session;
    PaymentMethodsRepository &paymentMethods;
    // Prints a placed order (receipt and kitchen tickets); answers whether everything printed.
    std::function<QCoro::Task<bool>(PlacedOrderPrintJob)> print;
    // Held from the placement until its printing ended; may be none.
    SaleActivity *activity = nullptr;
};

// Placing the cart: the payment method on the normal channel, the placement, printing, the result and
// the offline prompt. The screen is only asked through `PlaceOrderFlowUi`. One placement at a time: a
// start does nothing from the moment another starts until that one's result is on screen (or it
// stopped); the cashier may place the next cart as soon as the result is closed.
class PlaceOrderFlow : public QObject
{
    Q_OBJECT
public:
    // `ui` must outlive every call made while it exists; once it is gone the flow stops.
    PlaceOrderFlow(PlaceOrderFlowServices services, PlaceOrderFlowUi &ui, QObject *parent = nullptr);
    ~PlaceOrderFlow() override;

    // A channel is normal when its slug or name is "normal" in any case; an unknown id counts too.
    static bool isNormalChannel(const QList<ChannelEntity> &channels, int channelId);

    bool isRunning() const { return m_running; }

    // Places the cart, retrying after the offline prompt when asked to. Does nothing while running.
    // Never throws; stops, without touching either, once the flow or the screen is gone.
    QCoro::Task<void> run();

    // Asks whether to print the placements a till that stopped never printed (when there are any of
    // this session's) and prints them, or lets them go, as the cashier chooses. Not while placing.
    QCoro::Task<void> printMissedOrders();

    // The session's active payment methods, fetched first when there are none; nothing when the
    // cashier cancels or none exist.
    QCoro::Task<std::optional<PaymentMethodEntity>> pickPaymentMethod();

signals:
    // After the result of a placement was closed: placed or refused, and whether everything printed.
    void finished(bool placed, bool printed);

private:
    // One placement, for the run holding `ticket`; answers whether the offline prompt asked for another.
    QCoro::Task<bool> attempt(quint64 ticket);
    // Prints a placed order; once printing ran its course, its print record (`printKey`) is settled.
    QCoro::Task<bool> printAndSettle(PlacedOrderPrintJob job, QString printKey);
    // Ends the hold of the run with `ticket`, unless a later run holds the flow already.
    void release(quint64 ticket);

    PlaceOrderFlowServices m_services;
    QPointer<PlaceOrderFlowUi> m_ui;
    bool m_running = false;
    // Placements a stopped till never printed were found while a placement ran: asked after it.
    bool m_missedPrintsWaiting = false;
    quint64 m_runs = 0; // tickets handed out
};
