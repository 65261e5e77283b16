#pragma once

#include "core/widgets/app_alert.h"

#include <QList>
#include <QPointer>

// Dialogs a screen's helper opened over the window. They belong to the window, so they would stay
// when the screen goes; the helper keeps them here and they go with it, which lets whoever awaits
// them finish with "nothing chosen".
class ScreenDialogs
{
public:
    ScreenDialogs() = default;
    ScreenDialogs(const ScreenDialogs &) = delete;
    ScreenDialogs &operator=(const ScreenDialogs &) = delete;
    ~ScreenDialogs();

    void track(QDialog *dialog);

    // An alert opened (with open()) over the window of `context`, deleted when closed, and tracked.
    AppAlert *openAlert(QWidget *context, QString title, QString message, AppAlertType type,
                        QList<AppAlertAction> actions, bool showCancel);

private:
    QList<QPointer<QDialog>> m_open;
};
