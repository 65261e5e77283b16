/*
 * Runs dialogs as child widgets of a window and makes them modal through one event filter on the
 * application. adopt() only marks and hides a widget; its later Show and Hide events, seen by the
 * filter, call layerUp() and layerDown(), which keep m_shown in the order of showing and move the
 * focus. From that stack isCovered() decides per widget, and the filter uses it to swallow input
 * and shortcuts and to send stray focus back through focusTop(). The singleton must exist before a
 * layer is first shown, which adopt() sees to.
 */
#include "core/widgets/modal_layers.h"

#include <QApplication>

#include <algorithm>
#include <QEvent>
#include <QFocusEvent>
#include <QShortcut>
#include <QWidget>

namespace {

const char *const layerProperty = "modalLayer";

bool isInside(const QWidget *outer, const QWidget *widget)
{
    return outer && widget && (outer == widget || outer->isAncestorOf(widget));
}

// The leave events of hover and drag are not listed, so a covered widget still learns that the
// pointer has gone.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

bool takesTabFocus(const QWidget *widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

} // namespace

ModalLayers &ModalLayers::instance()
{
    // Owned by the application object through its parent, so a QApplication must exist before the
    // first call.
    static ModalLayers *layers = new ModalLayers;
    return *layers;
}

ModalLayers::ModalLayers() : QObject(qApp)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        m_focusBefore = old;
        m_focusNow = now;
    });
}

void ModalLayers::adopt(QWidget *layer, QWidget *host)
{
    QWidget *window = host ? host->window() : nullptr;
    if (!layer || !window || window == layer)
        return;
    instance();
    // The plain widget flag makes it a child rather than a window, which isLayer() requires.
    layer->setParent(window, Qt::Widget);
    layer->setProperty(layerProperty, true);
    // Hidden explicitly, so that showing the window does not bring the layer up with it.
    layer->hide();
}

bool ModalLayers::isLayer(const QWidget *widget)
{
    return widget && !widget->isWindow() && widget->property(layerProperty).toBool();
}

QList<QWidget *> ModalLayers::layers(const QWidget *window)
{
    QList<QWidget *> shown;
    for (const Entry &entry : std::as_const(instance().m_shown)) {
        if (entry.layer && entry.layer->isVisible() && (!window || entry.layer->window() == window))
            shown.append(entry.layer);
    }
    return shown;
}

QWidget *ModalLayers::top(const QWidget *window)
{
    const QList<Entry> &shown = instance().m_shown;
    // From the end, as the layer shown last is the topmost.
    for (auto it = shown.crbegin(); it != shown.crend(); ++it) {
        if (it->layer && it->layer->isVisible() && (!window || it->layer->window() == window))
            return it->layer;
    }
    return nullptr;
}

bool ModalLayers::isCovered(const QWidget *widget)
{
    if (!widget || instance().m_shown.isEmpty())
        return false;
    const QWidget *window = widget->window();
    const QWidget *topLayer = top(window);
    if (!topLayer || isInside(topLayer, widget))
        return false;
    for (const QPointer<QWidget> &above : std::as_const(instance().m_above)) {
        if (above && above->window() == window && isInside(above, widget))
            return false;
    }
    return true;
}

void ModalLayers::keepAbove(QWidget *widget)
{
    ModalLayers &self = instance();
    self.m_above.removeAll(QPointer<QWidget>());
    if (widget && !self.m_above.contains(widget))
        self.m_above.append(widget);
    if (widget)
        widget->raise();
}

void ModalLayers::prune()
{
    // QPointers are cleared before destroyed() is emitted, so the entry of a dying layer already
    // reads null when this runs from that signal.
    m_shown.removeIf([](const Entry &entry) { return entry.layer.isNull(); });
    m_above.removeAll(QPointer<QWidget>());
}

void ModalLayers::layerUp(QWidget *layer)
{
    prune();
    for (const Entry &entry : std::as_const(m_shown)) {
        if (entry.layer == layer)
            return;
    }
    // A field of the layer that asked for the focus while hidden has it already (the toolkit hands
    // it over as the layer shows): the focus to give back is the one it took it from.
    QWidget *back = QApplication::focusWidget();
    // Say field B held the focus and field F in the layer took it: F equals m_focusNow, so B from
    // m_focusBefore is kept for the return.
    if (isInside(layer, back))
        back = back == m_focusNow ? m_focusBefore.data() : nullptr;
    // Added before focusTop() runs, because top() finds the layer through this list.
    m_shown.append(Entry{layer, isInside(layer, back) ? nullptr : back});
    // A deleted layer takes its place in the stack with it.
    connect(layer, &QObject::destroyed, this, &ModalLayers::prune, Qt::UniqueConnection);
    layer->raise();
    QWidget *window = layer->window();
    raiseKeptAbove(window);
    emit layerShown(window);
    focusTop(window, Qt::OtherFocusReason);
}

void ModalLayers::layerDown(QWidget *layer)
{
    const auto it = std::find_if(m_shown.begin(), m_shown.end(), [layer](const Entry &entry) { return entry.layer == layer; });
    if (it == m_shown.end())
        return;
    // Copied out because erase() ends the entry; with the entry gone, top() below reports the next
    // layer down.
    const QPointer<QWidget> back = it->returnFocus;
    m_shown.erase(it);
    // Closing deletes only windows: a layer that asked to go on close goes once hidden.
    if (layer->testAttribute(Qt::WA_DeleteOnClose))
        layer->deleteLater();
    QWidget *window = layer->window();
    const QWidget *below = top(window);
    // Not into a window that is going (it hides its children first) or into a hidden widget.
    if (back && back->isVisible() && back->isEnabled() && back->window()->isVisible() && (!below || isInside(below, back))) {
        back->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No usable return target: the next layer takes the focus, and without one it is left alone.
    if (below)
        focusTop(window, Qt::OtherFocusReason);
}

void ModalLayers::focusTop(QWidget *window, Qt::FocusReason reason)
{
    const bool wrapping = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    const bool backwards = reason == Qt::BacktabFocusReason;
    QWidget *topLayer = top(window);
    if (!topLayer || isInside(topLayer, QApplication::focusWidget()))
        return;
    QWidget *target = nullptr;
    QWidget *own = topLayer->focusWidget();
    // Tab and Backtab skip the remembered field, since wrapping has to land on an end of the
    // layer.
    if (own && own != topLayer && isInside(topLayer, own) && own->isVisible() && own->isEnabled() && !wrapping)
        target = own;
    if (!target) {
        // The layer's part of the window's focus chain, first or last field.
        QWidget *first = nullptr;
        QWidget *last = nullptr;
        int guard = 0;
        // The chain is a ring, so the walk ends on coming back to the layer; the counter bounds it
        // at 10000 steps. With fields A, B and C in it, Tab picks A and Backtab C.
        for (QWidget *w = topLayer->nextInFocusChain(); w && w != topLayer && guard < 10000; w = w->nextInFocusChain(), ++guard) {
            if (isInside(topLayer, w) && takesTabFocus(w)) {
                if (!first)
                    first = w;
                last = w;
            }
        }
        target = backwards ? last : first;
    }
    if (!target)
        target = topLayer;
    // setFocus() can deliver FocusIn before it returns; the flag keeps eventFilter() from
    // redirecting that one again.
    m_redirecting = true;
    target->setFocus(reason);
    m_redirecting = false;
}

void ModalLayers::raiseKeptAbove(QWidget *window)
{
    for (const QPointer<QWidget> &above : std::as_const(m_above)) {
        if (above && above->window() == window)
            above->raise();
    }
}

bool ModalLayers::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // A minimised window hides and shows its children spontaneously: they stay where they were.
        if (!event->spontaneous() && isLayer(widget)) {
            if (type == QEvent::Show)
                layerUp(widget);
            else
                layerDown(widget);
        }
        return false;
    }
    // Tested only after Show and Hide, since the first layer comes up while the list is still
    // empty.
    if (m_shown.isEmpty())
        return false;
    // A shortcut is no widget, so its parent decides; with a parent that is not a widget it counts
    // as uncovered and goes through.
    if (type == QEvent::Shortcut && !watched->isWidgetType()) {
        if (auto *shortcut = qobject_cast<QShortcut *>(watched))
            return isCovered(qobject_cast<QWidget *>(shortcut->parent()));
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (isInputEvent(type)) {
        if (!isCovered(widget))
            return false;
        // Accepted as well as stopped, so that it is not offered to the parent widget next.
        event->accept();
        return true;
    }
    if (type == QEvent::FocusIn && !m_redirecting && isCovered(widget)) {
        // Something under the layer took the focus (a timer of the screen, or Tab past the last field):
        // it goes back into the layer, wrapping around on Tab.
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        focusTop(widget->window(), reason);
        return true;
    }
    return false;
}
