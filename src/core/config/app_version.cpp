/*
 * Holds the process-wide version in a function-local optional whose empty state means "not set
 * yet". init must therefore run exactly once, before current; breaking either rule throws
 * std::logic_error.
 */
#include "core/config/app_version.h"

#include <optional>
#include <stdexcept>

namespace {
std::optional<QString> &storedAppVersion()
{
    static std::optional<QString> version;
    return version;
}
} // namespace

QString AppVersion::installedVersion()
{
    return QStringLiteral(VANTRO_VERSION);
}

void AppVersion::init(const QString &version)
{
    if (storedAppVersion())
        throw std::logic_error("AppVersion.init called twice");
    storedAppVersion() = version;
}

QString AppVersion::current()
{
    if (!storedAppVersion())
        throw std::logic_error("AppVersion.current read before AppVersion.init");
    return *storedAppVersion();
}

bool AppVersion::isInitialized()
{
    return storedAppVersion().has_value();
}
