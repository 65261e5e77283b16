/*
 * Builds the windows UI tests run in and reads back what is on screen. The lookups return pointers
 * the caller does not own, while shownWindow hands its window over. RootNavigatorScope ties a
 * navigator, its window and the application-wide root together for one scope.
 */
#include "ui_test_support.h"

#include "core/widgets/modal_layers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace uitest {

// The layout reparents the content to the window, which then deletes it.
std::unique_ptr<QWidget> shownWindow(QWidget *content, QSize size)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    window->resize(size);
    window->show();
    return window;
}

QList<AppAlert *> visibleAlerts()
{
    QList<AppAlert *> alerts;
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *alert = qobject_cast<AppAlert *>(widget); alert && alert->isVisible())
            alerts.append(alert);
    }
    return alerts;
}

QWidget *openDialog()
{
    // A layer drawn inside a window takes precedence over a separate modal window.
    if (QWidget *layer = ModalLayers::top())
        return layer;
    return QApplication::activeModalWidget();
}

QStringList buttonTexts(const AppAlert *alert)
{
    QStringList texts;
    for (const QPushButton *button : alert->buttons())
        texts.append(button->text());
    return texts;
}

QString labelText(const QWidget *parent, const QString &objectName)
{
    const auto *label = parent->findChild<QLabel *>(objectName);
    // A missing label gives a marker text naming it, so a comparison fails readably instead of
    // dereferencing null.
    return label ? label->text() : QStringLiteral("<no label %1>").arg(objectName);
}

RootNavigatorScope::RootNavigatorScope()
    : navigator(std::make_unique<AppNavigator>(RouteTable{{QStringLiteral("/"), [](const RouteSettings &) {
                                                               return new QWidget;
                                                           }}}))
{
    window = shownWindow(navigator->view());
    navigator->removeAllAndOpen(QStringLiteral("/"));
    // Set last, once the first page is open.
    AppNavigator::setRoot(navigator.get());
}

RootNavigatorScope::~RootNavigatorScope()
{
    // Cleared first, so nothing torn down below can reach this navigator as root.
    AppNavigator::setRoot(nullptr);
    for (AppAlert *alert : visibleAlerts())
        delete alert;
    window.reset();
}

} // namespace uitest
