#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <chrono>

class QWidget;

// Prepares the main window: title, size, minimum size, centred; then, once the event loop runs,
// shows it maximised with the focus.
class DesktopWindowBootstrap
{
public:
    static constexpr QSize defaultSize{1366, 768};
    static constexpr QSize minimumSize{1100, 700};
    static inline const QString title = QStringLiteral("Vantro");

    static void init(QWidget *window);

    // The default size again, centred on the display under the mouse (else the primary one).
    static void restoreDefaultSize(QWidget *window);
};

// Leaving the maximised state gives the window its default size back, centred, after a short pause;
// if the window is maximised again within the pause, nothing changes.
class DesktopWindowListener : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restoreDelay{64};

    explicit DesktopWindowListener(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreDefaultWindowedSize();

    QPointer<QWidget> m_window;
};
