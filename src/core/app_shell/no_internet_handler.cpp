/*
 * Shows the offline prompts as coroutines that share one flag, m_showing, which lets a single
 * prompt run at a time. handleAction() prompts straight away, while handleBoot() first awaits the
 * catalog check and picks its texts and actions by the result. Both log exceptions instead of
 * passing them on, then clear the flag if the handler still exists.
 */
#include "core/app_shell/no_internet_handler.h"

#include "core/localization/s.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/routing/app_navigator.h"
#include "core/widgets/app_alert.h"

NoInternetHandler::NoInternetHandler(CatalogCheck hasStoredCatalog, QObject *parent)
    : QObject(parent), m_hasStoredCatalog(std::move(hasStoredCatalog))
{
}

// Null until the root navigator has a page; callers take that as nowhere to show a prompt.
QWidget *NoInternetHandler::rootContext()
{
    AppNavigator *navigator = AppNavigator::root();
    if (!navigator || !navigator->currentPage())
        return nullptr;
    return navigator->view();
}

QCoro::Task<> NoInternetHandler::handleAction(std::function<void()> retry)
{
    QWidget *context = rootContext();
    if (m_showing || !context)
        co_return;
    m_showing = true;
    // The handler may be destroyed while the prompt is open, so the flag is touched only through
    // this pointer.
    QPointer<NoInternetHandler> self(this);
    QList<AppAlertAction> actions;
    actions.append(AppAlertAction{S::tryAgain(), std::move(retry), true});
    try {
        co_await AppAlert::show(context, S::noInternetTitle(), S::noInternetMessage(), AppAlertType::warning, actions,
                                false);
    } catch (...) {
        // Whatever happened, the prompt is no longer on screen.
        logFailure(lcApp, "Showing the offline prompt", std::current_exception());
    }
    if (self)
        m_showing = false;
}

QCoro::Task<> NoInternetHandler::handleBoot(std::function<void()> continueOffline, std::function<void()> retry,
                                            QWidget *screen)
{
    if (m_showing || !rootContext())
        co_return;
    // Set before the catalog check, so that a call arriving during the check is dropped too.
    m_showing = true;
    QPointer<NoInternetHandler> self(this);
    QPointer<QWidget> screenGuard(screen);
    const bool hadScreen = screen != nullptr;
    try {
        bool hasCatalog = false;
        // Without a check function the catalog counts as missing.
        if (m_hasStoredCatalog) {
            try {
                hasCatalog = co_await m_hasStoredCatalog();
            } catch (...) {
                // A catalog that cannot be read cannot be used offline either.
                logFailure(lcDb, "Checking for a stored catalog", std::current_exception());
                hasCatalog = false;
            }
        }
        // Looked up again, because the page may have gone during the check. hadScreen tells a
        // screen that was destroyed from one that was never given.
        QWidget *context = rootContext();
        if (!self || !context || (hadScreen && !screenGuard)) {
            // This return skips the reset at the end, so the flag is cleared here.
            if (self)
                m_showing = false;
            co_return;
        }
        QList<AppAlertAction> actions;
        if (hasCatalog) {
            actions.append(AppAlertAction{S::continueOffline(), std::move(continueOffline), false});
            actions.append(AppAlertAction{S::tryAgain(), std::move(retry), true});
            co_await AppAlert::show(context, S::noInternetTitle(), S::noInternetMessage(), AppAlertType::warning,
                                    actions, false);
        } else {
            actions.append(AppAlertAction{S::tryAgain(), std::move(retry), true});
            co_await AppAlert::show(context, S::offlineNotAvailableTitle(), S::offlineNotAvailableMessage(),
                                    AppAlertType::warning, actions, false);
        }
    } catch (...) {
        // A failed catalog check or alert clears the prompt like a closed one.
        logFailure(lcApp, "Showing the offline start-up prompt", std::current_exception());
    }
    if (self)
        m_showing = false;
}
