/*
 * Keeps weak pointers to the dialogs opened for one screen, so that destroying the holder deletes
 * those still open and skips those already gone.
 */
#include "presentation/auth/screen_dialogs.h"

ScreenDialogs::~ScreenDialogs()
{
    for (const QPointer<QDialog> &dialog : std::as_const(m_open))
        delete dialog.data();
}

void ScreenDialogs::track(QDialog *dialog)
{
    // A deleted dialog leaves a null pointer here; dropping those keeps the list from growing.
    m_open.removeAll(QPointer<QDialog>());
    m_open.append(dialog);
}

AppAlert *ScreenDialogs::openAlert(QWidget *context, QString title, QString message, AppAlertType type,
                                   QList<AppAlertAction> actions, bool showCancel)
{
    auto *alert = new AppAlert(context ? context->window() : nullptr, std::move(title), std::move(message), type,
                               std::move(actions), showCancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    track(alert);
    alert->open();
    return alert;
}
