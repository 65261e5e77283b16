#pragma once

#include "domain/entities/payment_method_entity.h"
#include "domain/entities/placed_order_entity.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The cashier's answer about placements a till that stopped never printed.
enum class MissedPrintsChoice { print, later, dismiss };

// What placing an order needs from the screen it was started on. The screen owns one of these and
// destroys it with itself; the flow keeps only a QPointer to it and stops once it is gone. The object
// is also what a print job is tied to: printing stops when it goes. Every awaited call must finish
// (with nothing chosen) when the screen goes away while it waits.
class PlaceOrderFlowUi : public QObject
{
public:
    using QObject::QObject;

    // A short status message that closes on its own.
    virtual void showPopup(QString text) = 0;

    // On while the payment methods are fetched.
    virtual void setBusy(bool busy) = 0;

    // The payment method dialog over a non-empty list; nothing when the cashier cancels.
    virtual QCoro::Task<std::optional<PaymentMethodEntity>> choosePaymentMethod(QList<PaymentMethodEntity> methods) = 0;

    // The outcome of one placement: placed (`queued` when only stored for upload) with the order, or
    // refused with `message`. Completes when the cashier closes it.
    virtual QCoro::Task<> showResult(bool success, bool queued, std::optional<QString> message,
                                     std::optional<PlacedOrderEntity> order) = 0;

    // The offline prompt after a failed placement; `retry` is called when the cashier asks to try
    // again, possibly before the prompt has closed. Completes when the prompt closes.
    virtual QCoro::Task<> handleNoInternet(std::function<void()> retry) = 0;

    // Tells that `orders` placements from before the till stopped were never printed (`waitingUpload`
    // of them still to be uploaded) and asks what to do. Completes with the answer; `later` when the
    // screen goes away.
    virtual QCoro::Task<MissedPrintsChoice> askAboutMissedPrints(int orders, int waitingUpload) = 0;

    // The direction the receipt and the kitchen tickets are laid out in.
    virtual Qt::LayoutDirection layoutDirection() const = 0;
};
