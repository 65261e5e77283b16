/*
 * Starts the identifier query on the first request and lets later requests share its outcome.
 * getFingerprint() starts compute(), which stores a value or an exception, marks the stage
 * finished and then emits the signal that suspended callers wait on. The members carry no lock, so
 * calls belong on one thread.
 */
#include "core/utils/device_fingerprint_provider.h"

#include "core/utils/linux_device_fingerprint_service.h"
#include "core/utils/windows_device_fingerprint_service.h"

#include <QCoroSignal>

DeviceFingerprintProvider::DeviceFingerprintProvider(std::unique_ptr<DeviceFingerprintService> service,
                                                     QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
{
}

std::unique_ptr<DeviceFingerprintService> DeviceFingerprintProvider::platformService()
{
#ifdef Q_OS_WIN
    return std::make_unique<WindowsDeviceFingerprintService>(std::make_shared<ProcessCommandRunner>());
#else
    return std::make_unique<LinuxDeviceFingerprintService>();
#endif
}

QCoro::Task<> DeviceFingerprintProvider::compute()
{
    try {
        m_value = co_await m_service->generateFingerprint();
    } catch (...) {
        m_error = std::current_exception();
    }
    // Set before the signal, so a caller that arrives while it is being delivered does not start
    // waiting for it.
    m_stage = Stage::finished;
    emit computationFinished();
}

QCoro::Task<QString> DeviceFingerprintProvider::getFingerprint()
{
    if (m_stage == Stage::notStarted) {
        m_stage = Stage::running;
        compute(); // fire and forget: it catches everything and reports through the signal
    }
    // Tested afresh, not as an else: compute() may have finished without suspending, and a wait
    // for a signal already emitted would not end.
    if (m_stage == Stage::running)
        co_await qCoro(this, &DeviceFingerprintProvider::computationFinished);
    if (m_error)
        std::rethrow_exception(m_error);
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return.
    co_return QString(*m_value);
}
