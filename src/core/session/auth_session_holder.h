#pragma once

#include "domain/entities/branch_entity.h"
#include "domain/entities/channel_entity.h"
#include "domain/entities/login_entity.h"
#include "domain/entities/payment_method_entity.h"
#include "domain/entities/printer_entity.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// Who signed in on the terminal alone, without the backend (no token then).
struct OfflineSignInEntity
{
    QString companyCode;
    QString username;

    friend bool operator==(const OfflineSignInEntity &, const OfflineSignInEntity &) = default;
};

// What the signed-in session needs beyond the bearer token. Memory only: a restart starts empty.
// One instance per process, owned by the composition root and handed to its users.
class AuthSessionHolder
{
public:
    // Also ends an offline session: it is called by the online sign-in.
    void setSession(const LoginEntity &login, const BranchSelectionEntity &branch);
    // Marks the session, filled just before, as signed in offline.
    void setOfflineSignIn(const OfflineSignInEntity &signIn) { m_offlineSignIn = signIn; }
    void setPermissions(const QSet<QString> &permissions);
    void setChannels(const QList<ChannelEntity> &channels);
    void setPaymentMethods(const QList<PaymentMethodEntity> &methods);
    void setPrinters(const QList<PrinterEntity> &printers);
    void clear();

    const std::optional<LoginEntity> &login() const { return m_login; }
    const std::optional<BranchSelectionEntity> &branch() const { return m_branch; }
    const QSet<QString> &permissions() const { return m_permissions; }
    const QList<ChannelEntity> &channels() const { return m_channels; }
    const QList<PaymentMethodEntity> &paymentMethods() const { return m_paymentMethods; }
    const QList<PrinterEntity> &printers() const { return m_printers; }
    const std::optional<OfflineSignInEntity> &offlineSignIn() const { return m_offlineSignIn; }
    bool isOfflineSession() const { return m_login.has_value() && m_offlineSignIn.has_value(); }

    // Active channels in stored order.
    QList<ChannelEntity> activeChannels() const;
    // Active methods with a non-blank name, by sort order (ties keep stored order).
    QList<PaymentMethodEntity> activePaymentMethods() const;
    bool hasPermission(const QString &permission) const;
    // Whether any discount permission is held: from the list, or custom.
    bool hasAnyPermission() const;
    // The branch shown to the cashier and printed on receipts: the selected branch's name unless it is
    // blank, else the one the login came with; trimmed.
    QString branchDisplayName() const;
    // The signed-in user's name; empty without a login.
    QString cashierDisplayName() const;

private:
    std::optional<LoginEntity> m_login;
    std::optional<BranchSelectionEntity> m_branch;
    QSet<QString> m_permissions;
    QList<ChannelEntity> m_channels;
    QList<PaymentMethodEntity> m_paymentMethods;
    QList<PrinterEntity> m_printers;
    std::optional<OfflineSignInEntity> m_offlineSignIn;
};

namespace Permissions {
inline const QString overridePrice = QStringLiteral("sales.override_price");
inline const QString discountsFromList = QStringLiteral("sales.discounts.apply_from_list");
inline const QString discountsCustom = QStringLiteral("sales.discounts.apply_custom");
} // namespace Permissions
