#pragma once

#include "core/config/client_platform.h"
#include "data/core/network/http_client.h"

#include <QString>

// The request values shared by the whole process: the platform and the device fingerprint (empty
// until the splash has computed it). One instance, owned by the composition root.
class ApiRequestContext
{
public:
    ClientPlatform platform() const { return m_platform; }
    const QString &fingerprint() const { return m_fingerprint; }
    void setFingerprint(const QString &fingerprint) { m_fingerprint = fingerprint; }

    // Content-Type, App-Version, Platform, Accept-Language and, when known, Fingerprint, in that
    // order (no Accept, no Authorization).
    HttpHeaders requiredHeaders() const;

private:
    ClientPlatform m_platform = ClientPlatform::windows;
    QString m_fingerprint;
};
