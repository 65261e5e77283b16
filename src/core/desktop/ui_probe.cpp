/*
 * Writes a JSON picture of the visible interface to a file every 250 ms. The constructor starts a
 * timer whose timeout calls write, which replaces the file with the bytes from snapshot. snapshot
 * walks the visible top-level windows and their descendants, then adds the route and the modal
 * layer. It reads widgets directly, so it has to run in the GUI thread.
 */
#include "core/desktop/ui_probe.h"

#include "core/routing/app_navigator.h"
#include "core/widgets/modal_layers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QWidget>

namespace {

QJsonArray globalRect(const QWidget *widget, const QRect &local)
{
    // Only the position is translated: a local rect (0, 0, 80, 30) in a widget whose corner is at
    // (200, 100) on the screen gives [200, 100, 80, 30].
    const QPoint topLeft = widget->mapToGlobal(local.topLeft());
    return {topLeft.x(), topLeft.y(), local.width(), local.height()};
}

QString probeTextOf(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    return {};
}

} // namespace

UiProbe *UiProbe::startFromEnvironment(QObject *parent)
{
    const QString path = QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(environmentVariable));
    // An unset variable reads as empty text, so unset and empty both start no probe.
    return path.isEmpty() ? nullptr : new UiProbe(path, parent);
}

UiProbe::UiProbe(QString path, QObject *parent) : QObject(parent), m_path(std::move(path))
{
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, &UiProbe::write);
    m_timer.start();
}

QByteArray UiProbe::snapshot()
{
    QJsonObject widgets;
    QJsonObject items;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        // findChildren descends through all levels but leaves out the window itself, hence the
        // prepend.
        QList<QWidget *> all = top->findChildren<QWidget *>();
        all.prepend(top);
        for (const QWidget *widget : std::as_const(all)) {
            if (widget->objectName().isEmpty() || !widget->isVisible())
                continue;
            QJsonObject entry{{QStringLiteral("rect"), globalRect(widget, widget->rect())}};
            if (const QString text = probeTextOf(widget); !text.isEmpty())
                entry.insert(QStringLiteral("text"), text);
            // Names repeat (one tile per cart line): each name lists every visible widget carrying it.
            QJsonArray same = widgets.value(widget->objectName()).toArray();
            // toArray() gives an empty array for a name not met before and a copy otherwise, so
            // the longer array has to be put back.
            same.append(entry);
            widgets.insert(widget->objectName(), same);
            // The first rows of a list are what a test taps.
            if (const auto *view = qobject_cast<const QAbstractItemView *>(widget); view && view->model()) {
                QJsonArray rows;
                // Looks at rows 0 to 23 at most, and column 0 only. Rows outside the viewport are
                // left out, so a list scrolled well past row 23 yields an empty array.
                const int count = std::min(view->model()->rowCount(view->rootIndex()), 24);
                for (int row = 0; row < count; ++row) {
                    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
                    // visualRect answers in viewport coordinates, which is why the viewport and
                    // not the view does the mapping below.
                    const QRect rect = view->visualRect(index);
                    if (rect.isValid() && view->viewport()->rect().intersects(rect)) {
                        rows.append(QJsonObject{{QStringLiteral("rect"), globalRect(view->viewport(), rect)},
                                                {QStringLiteral("text"), index.data(Qt::DisplayRole).toString()}});
                    }
                }
                items.insert(widget->objectName(), rows);
            }
        }
    }
    QJsonObject root{{QStringLiteral("widgets"), widgets}, {QStringLiteral("items"), items}};
    if (AppNavigator *navigator = AppNavigator::root())
        root.insert(QStringLiteral("route"), navigator->currentRoute());
    // Qt's own modal widget is asked only when there is no layer; with neither, the "modal" key is
    // absent.
    if (QWidget *layer = ModalLayers::top())
        root.insert(QStringLiteral("modal"), layer->objectName());
    else if (QWidget *modal = QApplication::activeModalWidget())
        root.insert(QStringLiteral("modal"), modal->objectName());
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void UiProbe::write()
{
    // QSaveFile writes to a temporary file and commit() puts it in place of the target, so a
    // reader does not meet half a snapshot. If opening fails, this tick is skipped and the next
    // one tries again.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(snapshot());
    file.commit();
}
