#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/login_entity.h"
#include "domain/entities/offline_profile_entity.h"

#include <QCoroTask>

#include <optional>

class AuthRepository;
class AuthSessionHolder;
class ChannelsRepository;
class MenuRepository;
class OfflineSignInRepository;
class PaymentMethodsRepository;
class PostAuthFlowUi;
class PrintersRepository;

// The process-wide services the sign-in flow works with; they outlive every flow.
struct PostAuthFlowServices
{
    AuthRepository &auth;
    MenuRepository &menu;
    ChannelsRepository &channels;
    PaymentMethodsRepository &paymentMethods;
    PrintersRepository &printers;
    AuthSessionHolder &session;
};

// What happens after a successful login: the terminal's registration (branch list, branch choice,
// "/device-registration") when the backend asks for it, else filling the session, syncing the
// catalog, loading the session look-ups and opening "/home". Every failure ends in the branch
// failure alert on the screen the flow started from.
class PostAuthFlowHandler
{
public:
    // `offlineProfiles` keeps the offline profile of each completed sign-in that brought a
    // credential; null: none is kept. It outlives every flow.
    explicit PostAuthFlowHandler(PostAuthFlowServices services, OfflineSignInRepository *offlineProfiles = nullptr)
        : m_services(services), m_offlineProfiles(offlineProfiles)
    {
    }

    // Called by the login screen without a branch and by the registration screen with the branch
    // of its arguments. Never throws, and does not need this handler to outlive it, so the task may
    // be left unawaited. Stops, without touching it, once `ui` is gone or no longer shown.
    // `credential`: kept as the user's offline profile once the session is filled.
    QCoro::Task<> handle(PostAuthFlowUi *ui, LoginEntity loginResult,
                         std::optional<AuthBranchEntity> branch = std::nullopt,
                         std::optional<OfflineCredential> credential = std::nullopt) const;

private:
    PostAuthFlowServices m_services;
    OfflineSignInRepository *m_offlineProfiles;
};
