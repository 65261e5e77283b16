/*
 * Assembles the shared headers afresh on each call, so a changed language or a newly set
 * fingerprint shows up in the next request.
 */
#include "data/core/api/api_request_context.h"

#include "core/config/app_version.h"
#include "core/localization/app_language.h"

HttpHeaders ApiRequestContext::requiredHeaders() const
{
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    headers.append({QByteArrayLiteral("App-Version"), AppVersion::current().toUtf8()});
    headers.append({QByteArrayLiteral("Platform"), clientPlatformHeaderValue(m_platform).toUtf8()});
    headers.append({QByteArrayLiteral("Accept-Language"), AppLanguage::current().toUtf8()});
    // Until a fingerprint is set, the header is left out rather than sent empty.
    if (!m_fingerprint.isEmpty())
        headers.append({QByteArrayLiteral("Fingerprint"), m_fingerprint.toUtf8()});
    return headers;
}
