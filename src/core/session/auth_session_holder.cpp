/*
 * Keeps the data of the signed-in session in memory and answers questions derived from it. Sign-in
 * code fills it through separate setters, and the queries compute their results from the stored
 * values at each call, so they need no refresh. An offline sign-in has to be marked after
 * setSession(), which erases the mark.
 */
#include "core/session/auth_session_holder.h"

#include <algorithm>

void AuthSessionHolder::setSession(const LoginEntity &login, const BranchSelectionEntity &branch)
{
    // Permissions, channels, payment methods and printers are left as they were; they change
    // through their own setters or clear().
    m_login = login;
    m_branch = branch;
    m_offlineSignIn.reset();
}

void AuthSessionHolder::setPermissions(const QSet<QString> &permissions)
{
    m_permissions = permissions;
}

void AuthSessionHolder::setChannels(const QList<ChannelEntity> &channels)
{
    m_channels = channels;
}

void AuthSessionHolder::setPaymentMethods(const QList<PaymentMethodEntity> &methods)
{
    m_paymentMethods = methods;
}

void AuthSessionHolder::setPrinters(const QList<PrinterEntity> &printers)
{
    m_printers = printers;
}

// Assigning a fresh object resets all the members, including ones added later.
void AuthSessionHolder::clear()
{
    *this = AuthSessionHolder();
}

QList<ChannelEntity> AuthSessionHolder::activeChannels() const
{
    QList<ChannelEntity> result;
    std::copy_if(m_channels.cbegin(), m_channels.cend(), std::back_inserter(result),
                 [](const ChannelEntity &c) { return c.isActive; });
    return result;
}

QList<PaymentMethodEntity> AuthSessionHolder::activePaymentMethods() const
{
    QList<PaymentMethodEntity> result;
    std::copy_if(m_paymentMethods.cbegin(), m_paymentMethods.cend(), std::back_inserter(result),
                 [](const PaymentMethodEntity &m) { return m.isActive && !m.name.trimmed().isEmpty(); });
    // The sort works on the filtered copy, so the stored order is untouched. Methods A, B and C
    // with sort orders 2, 1 and 2 come out as B, A, C.
    std::stable_sort(result.begin(), result.end(),
                     [](const PaymentMethodEntity &a, const PaymentMethodEntity &b) { return a.sortOrder < b.sortOrder; });
    return result;
}

bool AuthSessionHolder::hasPermission(const QString &permission) const
{
    return m_permissions.contains(permission);
}

bool AuthSessionHolder::hasAnyPermission() const
{
    // The price override permission does not count here.
    return hasPermission(Permissions::discountsFromList) || hasPermission(Permissions::discountsCustom);
}

QString AuthSessionHolder::branchDisplayName() const
{
    // A name of spaces only counts as blank and falls through to the login's branch name, or to an
    // empty string.
    if (m_branch && !m_branch->name.trimmed().isEmpty())
        return m_branch->name.trimmed();
    return m_login ? m_login->branchName.value_or(QString()).trimmed() : QString();
}

QString AuthSessionHolder::cashierDisplayName() const
{
    return m_login ? m_login->user.name : QString();
}
