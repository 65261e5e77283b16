#include "core/config/app_version.h"

#include <optional>
#include <stdexcept>

namespace {
std::optional<QString> &storedVersion()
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
    if (storedVersion())
        throw std::logic_error("AppVersion.init called twice");
    storedVersion() = version;
}

QString AppVersion::current()
{
    if (!storedVersion())
        throw std::logic_error("AppVersion.current read before AppVersion.init");
    return *storedVersion();
}

bool AppVersion::isInitialized()
{
    return storedVersion().has_value();
}
