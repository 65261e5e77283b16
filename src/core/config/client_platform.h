#pragma once

#include <QString>

enum class ClientPlatform { windows };

// The text the backend expects in the platform header.
inline QString clientPlatformHeaderValue(ClientPlatform platform)
{
    switch (platform) {
    case ClientPlatform::windows:
        return QStringLiteral("Windows");
    }
    return {};
}
