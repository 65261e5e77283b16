#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <Qt>

class QWidget;

// Dialogs drawn inside their window instead of as windows of their own: without a compositing
// window manager a translucent window is painted solid black, so a dimmed dialog would black out
// the screen. A layer is a child of its window shown over everything else in it. While one is shown,
// only the topmost layer of that window (and the widgets kept above every layer, such as status
// popups) gets keys, clicks and the focus; when it goes, the focus returns to where it was.
class ModalLayers : public QObject
{
    Q_OBJECT
public:
    static ModalLayers &instance();

    // Makes `layer` a child of `host`'s window, a modal layer of it whenever shown. Without a host it
    // stays a window of its own (and the toolkit's own modality applies).
    static void adopt(QWidget *layer, QWidget *host);
    static bool isLayer(const QWidget *widget);

    // The shown layers of `window` (of every window when null), bottom first, and the topmost one.
    static QList<QWidget *> layers(const QWidget *window = nullptr);
    static QWidget *top(const QWidget *window = nullptr);

    // Whether `widget` is under a shown layer: its window has one, and the widget is neither inside
    // the top layer nor inside a widget kept above the layers.
    static bool isCovered(const QWidget *widget);

    // Keeps `widget` (a child of a window) above every layer of that window while it lives.
    static void keepAbove(QWidget *widget);

signals:
    // A layer of `window` came up; whatever must stay above the layers lifts itself now.
    void layerShown(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> layer;
        QPointer<QWidget> returnFocus;
    };

    ModalLayers();
    void prune();
    void layerUp(QWidget *layer);
    void layerDown(QWidget *layer);
    // Moves the focus into the top layer of `window`: on Tab its first field, on Backtab its last,
    // otherwise the field it last had, else its first; the layer itself when it has none.
    void focusTop(QWidget *window, Qt::FocusReason reason);
    void raiseKeptAbove(QWidget *window);

    QList<Entry> m_shown;
    QList<QPointer<QWidget>> m_above;
    // The last focus change, for the focus a layer's field took while the layer showed.
    QPointer<QWidget> m_focusBefore;
    QPointer<QWidget> m_focusNow;
    bool m_redirecting = false;
};
