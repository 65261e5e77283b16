#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// What sign-out needs from the screen it was started on (home). Owned by that screen; the handler
// keeps only a QPointer to it. confirmLogout must finish (with false) if the screen goes away.
class AuthLogoutUi : public QObject
{
public:
    using QObject::QObject;

    virtual bool isShown() const = 0;

    // The "Log out?" warning alert with "Log out" and Cancel; true when "Log out" was chosen.
    virtual QCoro::Task<bool> confirmLogout() = 0;

    // Removes every route, so nothing is left below, and opens `route`.
    virtual void removeAllAndOpen(QString route) = 0;
};
