/*
 * Runs sign-out as a coroutine: the screen's question, an audit entry, the backend call, the local
 * session, then the login route. The coroutine is a free function given pointers to the services
 * and a guarded pointer to the screen, so nothing in it refers to the handler.
 */
#include "presentation/auth/auth_logout_handler.h"

#include "core/logging/audit_trail.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/session/auth_session_holder.h"
#include "domain/repositories/auth_repository.h"
#include "presentation/auth/auth_logout_ui.h"
#include "presentation/auth/auth_routes.h"

#include <QPointer>

namespace {

QCoro::Task<> confirmAndSignOut(AuthRepository *auth, AuthSessionHolder *session, QPointer<AuthLogoutUi> ui)
{
    try {
        if (!ui || !ui->isShown())
            co_return;
        const bool confirmed = co_await ui->confirmLogout();
        if (!confirmed)
            co_return;
        // Comes before session->clear(), while the session is still the one being signed out.
        AuditTrail::record(QStringLiteral("sign-out"),
                           session->isOfflineSession() ? QStringLiteral("offline session") : QStringLiteral("online"));
        try {
            // The repository clears the bearer token whether the backend heard us or not.
            co_await auth->logout();
        } catch (...) {
            logFailure(lcApp, "Signing out at the backend", std::current_exception());
        }
        // Reached even when logout() threw. The screen may have gone during that await, so ui is
        // tested again below.
        session->clear();
        if (ui && ui->isShown())
            ui->removeAllAndOpen(AuthRoutes::login);
    } catch (...) {
        // Only the screen's own calls can throw here; sign-out never reports anything.
        logFailure(lcApp, "Sign-out", std::current_exception());
    }
}

} // namespace

QCoro::Task<> AuthLogoutHandler::confirmAndLogout(AuthLogoutUi *ui) const
{
    return confirmAndSignOut(&m_auth, &m_session, QPointer<AuthLogoutUi>(ui));
}
