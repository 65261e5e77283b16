#include "core/utils/termination_signals.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)

#include <QMetaObject>

#include <windows.h>

namespace {


// Runs on a thread of its own: hands the request to the event loop and gives it time to end the
// process in order (Windows ends it when this returns for a close, log-off or shutdown).
BOOL WINAPI onConsoleControl(DWORD type)
{
    QString name;
    switch (type) {
    case CTRL_C_EVENT: name = QStringLiteral("Ctrl+C"); break;
    case CTRL_BREAK_EVENT: name = QStringLiteral("Ctrl+Break"); break;
    case CTRL_CLOSE_EVENT: name = QStringLiteral("console closed"); break;
    case CTRL_LOGOFF_EVENT: name = QStringLiteral("log-off"); break;
    case CTRL_SHUTDOWN_EVENT: name = QStringLiteral("shutdown"); break;
    default: return FALSE;
    }
    TerminationSignals *installed = TerminationSignals::current();
    if (!installed)
        return FALSE;
    QMetaObject::invokeMethod(installed, [installed, name] { emit installed->requested(name); }, Qt::QueuedConnection);
    if (type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT)
        ::Sleep(5000);
    return TRUE;
}

} // namespace

bool TerminationSignals::setUp()
{
    return ::SetConsoleCtrlHandler(onConsoleControl, TRUE) != 0;
}

#endif
