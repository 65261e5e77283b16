#pragma once

#include <QString>

// The application's version, set once at start-up before any screen or request needs it.
class AppVersion
{
public:
    // The version this build was packaged with.
    static QString installedVersion();

    // Sets the process-wide version; a second call throws std::logic_error.
    static void init(const QString &version);
    static void init() { init(installedVersion()); }

    // Throws std::logic_error until init has run.
    static QString current();
    static bool isInitialized();
};
