#pragma once

#include "core/routing/app_navigator.h"
#include "core/widgets/app_alert.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace uitest {

// A shown top-level window holding `content` (or nothing) in a layout.
std::unique_ptr<QWidget> shownWindow(QWidget *content = nullptr, QSize size = QSize(1200, 800));

// Alerts on screen now.
QList<AppAlert *> visibleAlerts();
// The dialog open on top now, drawn inside a window or a window of its own; null when none is.
QWidget *openDialog();
QStringList buttonTexts(const AppAlert *alert);
QString labelText(const QWidget *parent, const QString &objectName);

// A root navigator showing one plain page in a shown window, for code that needs "the root context".
struct RootNavigatorScope
{
    RootNavigatorScope();
    ~RootNavigatorScope();

    std::unique_ptr<AppNavigator> navigator;
    std::unique_ptr<QWidget> window;
};

} // namespace uitest
