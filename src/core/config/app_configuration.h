#pragma once

// Process-wide debug switches, both off; the HTTP stack is built with request logging off.
class AppConfiguration
{
public:
    static AppConfiguration &shared();

    bool enableRequestLogging = false;
    bool enableVerboseErrors = false;

private:
    AppConfiguration() = default;
};
