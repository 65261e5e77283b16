/*
 * Shows the dialogs, popups and prompts of placing an order over the order screen and hands the
 * answers back to the flow that awaits them. The screen and the offline handler are held as
 * QPointer, so they read as null once destroyed. The coroutines read members only before they
 * suspend, so a finished dialog resumes them without touching this object.
 */
#include "presentation/order/widget_place_order_flow_ui.h"

#include "core/app_shell/no_internet_handler.h"
#include "core/localization/s.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/status_popup.h"
#include "presentation/order/dialogs/place_order_result_dialog.h"
#include "presentation/order/dialogs/select_payment_method_dialog.h"

#include <QWidget>

WidgetPlaceOrderFlowUi::WidgetPlaceOrderFlowUi(QWidget *screen, NoInternetHandler *noInternet,
                                               std::function<void(bool)> onBusy)
    : m_screen(screen), m_noInternet(noInternet), m_onBusy(std::move(onBusy))
{
}

WidgetPlaceOrderFlowUi::~WidgetPlaceOrderFlowUi() = default;

void WidgetPlaceOrderFlowUi::showPopup(QString text)
{
    StatusPopup::show(text, m_screen);
}

void WidgetPlaceOrderFlowUi::setBusy(bool busy)
{
    // Calling an empty std::function would throw.
    if (m_onBusy)
        m_onBusy(busy);
}

QCoro::Task<std::optional<PaymentMethodEntity>> WidgetPlaceOrderFlowUi::choosePaymentMethod(
    QList<PaymentMethodEntity> methods)
{
    QCoro::Task<std::optional<PaymentMethodEntity>> choosing = SelectPaymentMethodDialog::show(m_screen, std::move(methods));
    const std::optional<PaymentMethodEntity> chosen = co_await std::move(choosing);
    co_return chosen;
}

QCoro::Task<> WidgetPlaceOrderFlowUi::showResult(bool success, bool queued, std::optional<QString> message,
                                                 std::optional<PlacedOrderEntity> order)
{
    QCoro::Task<> showing = PlaceOrderResultDialog::show(m_screen, success, queued, std::move(message), std::move(order));
    co_await std::move(showing);
}

QCoro::Task<> WidgetPlaceOrderFlowUi::handleNoInternet(std::function<void()> retry)
{
    // Without a handler the task finishes at once and retry is not called.
    if (!m_noInternet)
        co_return;
    QCoro::Task<> prompting = m_noInternet->handleAction(std::move(retry));
    co_await std::move(prompting);
}

QCoro::Task<MissedPrintsChoice> WidgetPlaceOrderFlowUi::askAboutMissedPrints(int orders, int waitingUpload)
{
    // With the screen gone there is nothing to show the question on, so the answer is later.
    if (!m_screen)
        co_return MissedPrintsChoice::later;
    // Index order is the choice's order; no "Cancel": every answer says what happens to them.
    QList<AppAlertAction> actions;
    actions.append(AppAlertAction{S::missedPrintsPrint(), {}, true});
    actions.append(AppAlertAction{S::missedPrintsLater(), {}, false});
    actions.append(AppAlertAction{S::missedPrintsDismiss(), {}, false});
    QCoro::Task<std::optional<int>> asking =
        AppAlert::show(m_screen, S::missedPrintsTitle(),
                       S::missedPrintsMessage(QString::number(orders), QString::number(waitingUpload)),
                       AppAlertType::warning, actions, false);
    const std::optional<int> chosen = co_await std::move(asking);
    // An alert closed without an answer gives no index; it matches neither comparison and counts
    // as later, as index 1 does.
    if (chosen == 0)
        co_return MissedPrintsChoice::print;
    if (chosen == 2)
        co_return MissedPrintsChoice::dismiss;
    co_return MissedPrintsChoice::later;
}

Qt::LayoutDirection WidgetPlaceOrderFlowUi::layoutDirection() const
{
    // Falls back to left-to-right once the screen is destroyed.
    return m_screen ? m_screen->layoutDirection() : Qt::LeftToRight;
}
