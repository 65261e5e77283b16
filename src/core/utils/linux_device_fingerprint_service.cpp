/*
 * Reads the three identifiers as the first lines of system files. readParts() sends each path
 * through readFirstLine(), which calls the injected reader, and then through sanitize(). The first
 * unreadable, empty or placeholder value throws, so no partly filled result is returned.
 */
#include "core/utils/linux_device_fingerprint_service.h"

#include <QFile>

const QString LinuxDeviceFingerprintService::productUuidPath = QStringLiteral("/sys/class/dmi/id/product_uuid");
const QString LinuxDeviceFingerprintService::productSerialPath = QStringLiteral("/sys/class/dmi/id/product_serial");
const QString LinuxDeviceFingerprintService::machineIdPath = QStringLiteral("/etc/machine-id");

LinuxDeviceFingerprintService::LinuxDeviceFingerprintService(FileReader reader)
    : m_reader(std::move(reader))
{
}

std::optional<QByteArray> LinuxDeviceFingerprintService::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // These files are a few bytes; the cap keeps a wrong path from reading something huge.
    return file.read(4096);
}

QString LinuxDeviceFingerprintService::readFirstLine(const QString &path) const
{
    const std::optional<QByteArray> content = m_reader(path);
    // With the default reader this covers a missing file as well as one the process has no right
    // to open.
    if (!content)
        throw FingerprintException(QString(QStringLiteral("Failed to read hardware identifier: ") + path).toStdString());
    // A file that opens but holds only blank lines gets this far, and gets its own message below.
    const QString line = firstNonEmptyLine(*content);
    if (line.isEmpty())
        throw FingerprintException(QString(QStringLiteral("Hardware identifier is empty: ") + path).toStdString());
    return line;
}

QCoro::Task<DeviceFingerprintParts> LinuxDeviceFingerprintService::readParts()
{
    // Nothing here is awaited, so the reads run one after another on the calling thread.
    DeviceFingerprintParts parts;
    parts.productUuid = sanitize(readFirstLine(productUuidPath));
    parts.biosSerial = sanitize(readFirstLine(productSerialPath));
    parts.machineGuid = sanitize(readFirstLine(machineIdPath));
    co_return parts;
}
