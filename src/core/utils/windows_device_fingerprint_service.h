#pragma once

#include "core/utils/command_runner.h"
#include "core/utils/device_fingerprint_service.h"

#include <memory>

// Reads the identifiers through PowerShell: product UUID, BIOS serial, installation machine GUID.
// Built on every platform so its parsing is tested anywhere; chosen at run time only on Windows.
class WindowsDeviceFingerprintService : public DeviceFingerprintService
{
public:
    explicit WindowsDeviceFingerprintService(std::shared_ptr<CommandRunner> runner);

    QCoro::Task<DeviceFingerprintParts> readParts() override;

    static const QString productUuidQuery;
    static const QString biosSerialQuery;
    static const QString machineGuidQuery;

private:
    QCoro::Task<QString> runAndReadFirstLine(QString command);

    std::shared_ptr<CommandRunner> m_runner;
};
