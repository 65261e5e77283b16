/*
 * Places the main window, shows it maximised from the event loop and returns it to the default
 * size when it leaves that state. init does the first placement and attaches a
 * DesktopWindowListener, which watches the window's state changes and calls restoreDefaultSize
 * after a delay.
 */
#include "core/desktop/desktop_window_bootstrap.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {
QScreen *screenUnderCursor()
{
    if (QScreen *screen = QGuiApplication::screenAt(QCursor::pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

void centre(QWidget *window)
{
    const QScreen *screen = screenUnderCursor();
    if (!screen)
        return;
    // Centre the whole frame, title bar included, within the part of the display windows may use.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}
} // namespace

void DesktopWindowBootstrap::init(QWidget *window)
{
    window->setWindowTitle(title);
    window->setMinimumSize(minimumSize);
    window->resize(defaultSize);
    centre(window);
    // The window is the listener's QObject parent and deletes it, so no pointer is kept here.
    new DesktopWindowListener(window);

    // Shown once the event loop runs, so start-up goes on building the content meanwhile.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (!guard)
            return;
        guard->setWindowState(guard->windowState() & ~Qt::WindowFullScreen);
        guard->setMinimumSize(minimumSize);
        guard->resize(defaultSize);
        guard->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        guard->show();
        guard->setWindowState((guard->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        guard->raise();
        guard->activateWindow();
    });
}

void DesktopWindowBootstrap::restoreDefaultSize(QWidget *window)
{
    window->setMinimumSize(minimumSize);
    window->resize(defaultSize);
    centre(window);
}

DesktopWindowListener::DesktopWindowListener(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
}

bool DesktopWindowListener::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        // The event arrives after the change: oldState() holds the former state, isMaximized() the
        // present one. Only the step out of maximised schedules a resize.
        const bool wasMaximized = change->oldState().testFlag(Qt::WindowMaximized);
        if (wasMaximized && !m_window->isMaximized())
            restoreDefaultWindowedSize();
    }
    // The base filter returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void DesktopWindowListener::restoreDefaultWindowedSize()
{
    // The state is read again when the timer fires, because the window may have been maximised
    // meanwhile. With this as context, the call is dropped if the listener is destroyed first.
    QTimer::singleShot(restoreDelay, Qt::PreciseTimer, this, [this] {
        if (m_window && !m_window->isMaximized())
            DesktopWindowBootstrap::restoreDefaultSize(m_window);
    });
}
