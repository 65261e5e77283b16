#pragma once

#include <QCoroTask>
#include <QString>

#include <stdexcept>

// A failed fingerprint computation; the message says which identifier or query failed.
class FingerprintException : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The three identifiers a terminal is recognised by, already cleaned.
struct DeviceFingerprintParts
{
    QString productUuid;
    QString biosSerial;
    QString machineGuid;
};

// Reads the identifiers of this machine; one implementation per operating system.
class DeviceFingerprintService
{
public:
    virtual ~DeviceFingerprintService() = default;

    virtual QCoro::Task<DeviceFingerprintParts> readParts() = 0;

    // 64 lower-case hex digits: SHA-256 of "uuid|serial|guid" in UTF-8.
    QCoro::Task<QString> generateFingerprint();

    // Trims and strips braces; refuses the placeholder values firmware reports for unset fields.
    static QString sanitize(const QString &raw);
    static QString fingerprintOf(const DeviceFingerprintParts &parts);
    // First non-empty trimmed line of a command's or file's output, or nothing.
    static QString firstNonEmptyLine(const QByteArray &output);
};
