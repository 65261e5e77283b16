#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;

class StatusPopupView;

// A short status text at the top of the window. One at a time: a new popup replaces the current one
// at once; each shows for two seconds and closes earlier when tapped.
class StatusPopup
{
public:
    static constexpr std::chrono::milliseconds entryDuration{220};
    static constexpr std::chrono::milliseconds displayDuration{2000};
    static constexpr std::chrono::milliseconds exitDuration{160};

    // Trims the message; an empty one shows nothing and leaves the current popup alone. The popup goes
    // over the root navigator's page area, else over the window of `context`, else nowhere.
    static void show(const QString &message, QWidget *context = nullptr);

    // The popup on screen, if any.
    static StatusPopupView *current();

private:
    friend class StatusPopupView;
    static QPointer<StatusPopupView> &currentRef();
};

// The popup itself: a white card with an info icon and the message, centred at the top, 24 from
// the top, left and right edges and at most 420 wide. Tapping it closes it.
class StatusPopupView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxWidth = 420;
    static constexpr int margin = 24;

    StatusPopupView(const QString &message, QWidget *host);

    QString message() const { return m_message; }
    bool isClosing() const { return m_closing; }
    // Where the popup rests once it has slid in.
    QRect restingGeometry() const { return m_rest; }
    qreal opacity() const;

    // Runs the exit animation, then removes the popup. Later calls are ignored.
    void dismiss();
    // While a dialog (a modal layer) is open in the window, moves the popup up to the window, above
    // every layer; otherwise it stays over the page area.
    void liftAboveLayers();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyProgress(qreal progress);
    // Fits the popup to the host's width and recomputes where it rests.
    void relayout();

    QString m_message;
    QPointer<QWidget> m_area;
    QFrame *m_card;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_animation;
    QTimer m_timer;
    QRect m_rest;
    qreal m_progress = 0.0;
    bool m_closing = false;
};
