/*
 * Lets one alert through at a time by means of a shared state: an open flag and a generation
 * number that rises with each alert. The action's handler and the end of the alert's coroutine
 * both try to clear the flag.
 */
#include "presentation/auth/failure_alert_gate.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"

namespace {

void closeIfCurrent(FailureAlertGate::State &state, quint64 generation)
{
    // If the action of alert 1 brings up alert 2, the generation is already 2 when alert 1's
    // coroutine ends, so it leaves alert 2's flag set.
    if (state.generation == generation)
        state.open = false;
}

QCoro::Task<> showUntilClosed(std::shared_ptr<FailureAlertGate::State> state, quint64 generation, QWidget *screen,
                              QString title, QString message, AppAlertAction action)
{
    QList<AppAlertAction> actions;
    actions.append(std::move(action));
    try {
        co_await AppAlert::show(screen, std::move(title), std::move(message), AppAlertType::error, actions, false);
    } catch (...) {
        // Closed one way or another: the next failure may show again.
        logFailure(lcApp, "Showing a failure alert", std::current_exception());
    }
    closeIfCurrent(*state, generation);
}

} // namespace

void FailureAlertGate::show(QWidget *screen, QString title, QString message, AppAlertAction action)
{
    if (m_state->open)
        return;
    m_state->open = true;
    const quint64 generation = ++m_state->generation;
    // The flag is cleared before the handler runs, or a show() called from inside it would be
    // dropped.
    action.handler = [state = m_state, generation, handler = std::move(action.handler)] {
        closeIfCurrent(*state, generation);
        if (handler)
            handler();
    };
    // Fire and forget: it catches everything and clears the flag when the alert closes.
    showUntilClosed(m_state, generation, screen, std::move(title), std::move(message), std::move(action));
}
