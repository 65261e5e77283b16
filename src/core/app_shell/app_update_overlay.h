#pragma once

#include <QWidget>

class AppUpdateController;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

// Wraps the application in the update notices. A required update covers everything with a barrier
// that cannot be dismissed and an alert whose only button opens the download; an optional one shows
// a card 16 from the bottom-left corner (also in right-to-left) that the cashier may put away.
// The barrier is a modal layer: what it covers is disabled (so the key scopes and the scanner capture,
// which ask PosKeyScope::isOnTopScreen, leave it alone too), and the application's dialogs and popups,
// which are windows of their own, are hidden when it appears or whenever one is shown afterwards;
// the flows waiting on them never get an answer.
class AppUpdateOverlay : public QWidget
{
    Q_OBJECT
public:
    static constexpr int cardWidth = 300;
    static constexpr int cardMargin = 16;
    static constexpr int alertMaxWidth = 400;

    AppUpdateOverlay(QWidget *child, AppUpdateController &controller, QWidget *parent = nullptr);
    ~AppUpdateOverlay() override;

    QWidget *child() const { return m_child; }
    // True while a required update blocks the application.
    bool isBlocking() const;
    QWidget *barrier() const { return m_barrier; }
    QFrame *requiredAlert() const { return m_alert; }
    QFrame *optionalCard() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // While blocking: dialogs and popups shown later (a flow that was already running) are put away.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRequiredAlert();
    void buildOptionalCard();
    void refresh();
    void placeLayers();
    // Whether `window` is a dialog or popup of the application that the barrier must not leave above it.
    bool coversBarrier(const QWidget *window) const;
    // Hides every such window and gives the keys back to the alert.
    void hideCoveringWindows();

    QWidget *m_child;
    AppUpdateController &m_controller;
    QWidget *m_barrier = nullptr;
    QFrame *m_alert = nullptr;
    QLabel *m_alertTitle = nullptr;
    QLabel *m_alertMessage = nullptr;
    QPushButton *m_alertButton = nullptr;
    QFrame *m_card = nullptr;
    QLabel *m_cardTitle = nullptr;
    QLabel *m_cardSubtitle = nullptr;
    QPushButton *m_cardUpdate = nullptr;
    QPushButton *m_cardNotNow = nullptr;
    QToolButton *m_cardClose = nullptr;
    bool m_watchingWindows = false;
};
