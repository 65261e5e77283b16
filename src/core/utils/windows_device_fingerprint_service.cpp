/*
 * Gets the three identifiers by running one PowerShell command for each. readParts() awaits them
 * in turn through runAndReadFirstLine(), which uses the injected runner and takes the first
 * non-empty output line, and passes each line to sanitize(). The first exception ends the
 * sequence, so later commands are not started.
 */
#include "core/utils/windows_device_fingerprint_service.h"

const QString WindowsDeviceFingerprintService::productUuidQuery =
    QStringLiteral("(Get-CimInstance -ClassName Win32_ComputerSystemProduct).UUID");
const QString WindowsDeviceFingerprintService::biosSerialQuery =
    QStringLiteral("(Get-CimInstance -ClassName Win32_BIOS).SerialNumber");
const QString WindowsDeviceFingerprintService::machineGuidQuery =
    QStringLiteral("(Get-ItemProperty -Path 'HKLM:\\SOFTWARE\\Microsoft\\Cryptography' -Name MachineGuid).MachineGuid");

WindowsDeviceFingerprintService::WindowsDeviceFingerprintService(std::shared_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{
}

// The command is taken by value: the coroutine owns it across the await and can still name it in
// an error.
QCoro::Task<QString> WindowsDeviceFingerprintService::runAndReadFirstLine(QString command)
{
    // Without a profile, a user's start-up script cannot print a line ahead of the answer.
    // Non-interactive mode matters because ProcessCommandRunner waits without a timeout, and a
    // prompt would have nobody to answer it.
    const QStringList arguments{QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                                QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"),
                                QStringLiteral("-Command"), command};
    const CommandRunner::Result result = co_await m_runner->run(QStringLiteral("powershell"), arguments);
    // Also reached when PowerShell could not be started, since a Result starts out with exit code
    // -1.
    if (result.exitCode != 0)
        throw FingerprintException(QString(QStringLiteral("Failed to execute PowerShell command: ") + command).toStdString());
    const QString line = firstNonEmptyLine(result.standardOutput);
    if (line.isEmpty())
        throw FingerprintException(QString(QStringLiteral("PowerShell command returned empty output: ") + command).toStdString());
    co_return line;
}

QCoro::Task<DeviceFingerprintParts> WindowsDeviceFingerprintService::readParts()
{
    DeviceFingerprintParts parts;
    parts.productUuid = sanitize(co_await runAndReadFirstLine(productUuidQuery));
    parts.biosSerial = sanitize(co_await runAndReadFirstLine(biosSerialQuery));
    parts.machineGuid = sanitize(co_await runAndReadFirstLine(machineGuidQuery));
    co_return parts;
}
