/*
 * Keeps the one process-wide instance. It is published only after the platform's setUp() succeeds,
 * so a failed install() leaves current() null and can be tried again.
 */
#include "core/utils/termination_signals.h"

namespace {

TerminationSignals *installed = nullptr;

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {}

TerminationSignals *TerminationSignals::install()
{
    if (installed)
        return installed;
    auto *instance = new TerminationSignals();
    // How the platform hands the request over: termination_signals_posix.cpp / _windows.cpp.
    if (!instance->setUp()) {
        delete instance;
        return nullptr;
    }
    installed = instance;
    return installed;
}

TerminationSignals *TerminationSignals::current()
{
    return installed;
}
