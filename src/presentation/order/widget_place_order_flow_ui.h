#pragma once

#include "presentation/order/place_order_flow_ui.h"

#include <QPointer>

#include <functional>

class NoInternetHandler;
class QWidget;

// The order screen's side of placing an order: its dialogs and popups over `screen`, the shared
// offline prompt, and the screen's own busy state.
class WidgetPlaceOrderFlowUi : public PlaceOrderFlowUi
{
public:
    // `noInternet` null: no offline prompt. `onBusy` is called with every busy change.
    WidgetPlaceOrderFlowUi(QWidget *screen, NoInternetHandler *noInternet, std::function<void(bool)> onBusy);
    ~WidgetPlaceOrderFlowUi() override;

    void showPopup(QString text) override;
    void setBusy(bool busy) override;
    QCoro::Task<std::optional<PaymentMethodEntity>> choosePaymentMethod(QList<PaymentMethodEntity> methods) override;
    QCoro::Task<> showResult(bool success, bool queued, std::optional<QString> message,
                             std::optional<PlacedOrderEntity> order) override;
    QCoro::Task<> handleNoInternet(std::function<void()> retry) override;
    QCoro::Task<MissedPrintsChoice> askAboutMissedPrints(int orders, int waitingUpload) override;
    Qt::LayoutDirection layoutDirection() const override;

private:
    QPointer<QWidget> m_screen;
    QPointer<NoInternetHandler> m_noInternet;
    std::function<void(bool)> m_onBusy;
};
