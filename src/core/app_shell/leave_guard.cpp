/*
 * Holds back leaving while an order is being placed. waitForSale() asks and, if told to, waits;
 * AppCloseGuard puts it in front of closing a window by swallowing the Close event, running the
 * questions as a coroutine and then closing again with a flag that lets the event through. Objects
 * can vanish while a coroutine is suspended, so guarded pointers are checked after the waits.
 */
#include "core/app_shell/leave_guard.h"

#include "core/localization/s.h"
#include "core/logging/log_categories.h"
#include "core/session/sale_activity.h"
#include "core/utils/launch_task.h"
#include "core/widgets/app_alert.h"
#include "core/widgets/dialog_result.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QWidget>

#include <chrono>

namespace {

// Position of "wait" in the list built by askWhileBusy(); the two must stay in step.
constexpr int waitAction = 0;

// Asks "wait / leave anyway" while the placement runs; answers whether the cashier chose to wait.
// When the placement ends first, the question answers "wait" by itself.
QCoro::Task<std::optional<int>> askWhileBusy(QWidget *context, SaleActivity &activity)
{
    QList<AppAlertAction> actions;
    actions.append(AppAlertAction{S::leaveWait(), {}, true});
    actions.append(AppAlertAction{S::leaveAnyway(), {}, false});
    auto *alert = new AppAlert(context->window(), S::leaveOrderRunningTitle(), S::leaveOrderRunningMessage(),
                               AppAlertType::warning, actions, false);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<AppAlert> guard(alert);
    // Clicks the first button, which is "wait", so the automatic answer takes the same path as the
    // cashier's. Nothing suspends between the busy check in waitForSale() and this connection, so
    // the end of the placement cannot slip past.
    QObject::connect(&activity, &SaleActivity::changed, alert, [guard, &activity] {
        if (guard && !activity.isBusy() && !guard->buttons().isEmpty())
            guard->buttons().constFirst()->click();
    });
    alert->open();
    const std::optional<int> code = co_await awaitDialogResult(alert);
    if (!code || *code == QDialog::Rejected)
        co_return std::nullopt;
    // Rejected is 0, so actions count from 1: code 1 becomes 0 (wait), code 2 becomes 1 (leave).
    co_return *code - 1;
}

} // namespace

QCoro::Task<bool> LeaveGuard::waitForSale(QWidget *context, SaleActivity &activity)
{
    const QPointer<QWidget> self(context);
    if (!context || !activity.isBusy())
        co_return context != nullptr;
    const std::optional<int> chosen = co_await askWhileBusy(context, activity);
    if (!self)
        co_return false;
    if (chosen != waitAction) {
        qCInfo(lcOrders) << "Leaving while an order was being placed: the cashier chose to leave anyway";
        co_return true;
    }
    // However long the printers take: the cashier asked to wait.
    while (self && activity.isBusy())
        co_await activity.waitUntilIdle(std::chrono::minutes(1));
    co_return self != nullptr;
}

AppCloseGuard::AppCloseGuard(QWidget *window, SaleActivity &activity)
    : QObject(window), m_window(window), m_activity(activity)
{
    window->installEventFilter(this);
}

// close() delivers its event at once, so the flag must be set before it.
void AppCloseGuard::closeNow()
{
    m_allowed = true;
    if (m_window)
        m_window->close();
}

bool AppCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::Close)
        return QObject::eventFilter(watched, event);
    if (m_allowed) {
        // The permission covers one close; the next is examined afresh.
        m_allowed = false;
        return QObject::eventFilter(watched, event);
    }
    if (!m_activity.isBusy() && m_activity.unplacedItems() == 0)
        return QObject::eventFilter(watched, event);
    // A Close event starts out accepted; without ignore() the window would close despite the
    // filter.
    event->ignore();
    if (!m_asking)
        launchTask(askThenClose());
    return true;
}

QCoro::Task<> AppCloseGuard::askThenClose()
{
    const QPointer<AppCloseGuard> self(this);
    const QPointer<QWidget> window = m_window;
    m_asking = true;
    const bool mayLeave = co_await LeaveGuard::waitForSale(window.data(), m_activity);
    if (!self || !window)
        co_return;
    bool close = mayLeave;
    // Read after the wait, because the placement may have changed the count.
    if (close && m_activity.unplacedItems() > 0) {
        QList<AppAlertAction> actions;
        actions.append(AppAlertAction{S::closeCartStay(), {}, true});
        actions.append(AppAlertAction{S::closeCartClose(), {}, false});
        const std::optional<int> chosen = co_await AppAlert::show(window.data(), S::closeCartTitle(),
                                                                  S::closeCartMessage(), AppAlertType::warning,
                                                                  actions, false);
        if (!self || !window)
            co_return;
        // Index 1 is the close action; no answer compares unequal and keeps the window open.
        close = chosen == 1;
        if (close)
            qCInfo(lcOrders) << "Closing with" << m_activity.unplacedItems() << "unplaced cart line(s): the cashier chose to";
    }
    m_asking = false;
    if (close)
        closeNow();
}
