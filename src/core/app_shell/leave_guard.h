#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>

class QWidget;
class SaleActivity;

namespace LeaveGuard {

// Before leaving the till (sign-out, the online sign-in of an offline session): while a placement or
// its printing runs, asks "wait / leave anyway"; "Wait" completes when the placement has ended (the
// question closes by itself when it ends first). Answers whether leaving may go on; false when
// `context` went away meanwhile.
QCoro::Task<bool> waitForSale(QWidget *context, SaleActivity &activity);

} // namespace LeaveGuard

// Closing the main window: waits for a running placement like sign-out does, then asks first when the
// cart holds items that were never placed. A close that is allowed (or forced) goes through.
class AppCloseGuard : public QObject
{
    Q_OBJECT
public:
    AppCloseGuard(QWidget *window, SaleActivity &activity);

    // Closes without asking (a termination signal: there is nobody to answer).
    void closeNow();
    // A close is being asked about or waited for; another close meanwhile changes nothing.
    bool isAsking() const { return m_asking; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> askThenClose();

    QPointer<QWidget> m_window;
    SaleActivity &m_activity;
    bool m_asking = false;
    bool m_allowed = false;
};
