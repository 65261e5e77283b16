#pragma once

#include "core/utils/device_fingerprint_service.h"

#include <QByteArray>

#include <functional>
#include <optional>

// Reads the identifiers from the DMI tables and the installation's machine id.
class LinuxDeviceFingerprintService : public DeviceFingerprintService
{
public:
    // Returns the file's bytes, or nothing when it cannot be read. A seam for tests.
    using FileReader = std::function<std::optional<QByteArray>(const QString &path)>;

    static const QString productUuidPath;
    static const QString productSerialPath;
    static const QString machineIdPath;

    explicit LinuxDeviceFingerprintService(FileReader reader = readFile);

    QCoro::Task<DeviceFingerprintParts> readParts() override;

    static std::optional<QByteArray> readFile(const QString &path);

private:
    QString readFirstLine(const QString &path) const;

    FileReader m_reader;
};
