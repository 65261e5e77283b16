#pragma once

#include <QCoroTask>
#include <QPointer>

class ApiRequestContext;
class ConfigCubit;
class DeviceFingerprintProvider;

// What the splash does once its page exists: the fingerprint first, so that the configuration
// request already carries it, then the configuration.
class SplashStartup
{
public:
    // Computes the fingerprint and stores it in the request context. A fingerprint that cannot be
    // computed is not reported: requests then go out without the header. Answers whether one was
    // stored. Both objects are process-wide services.
    static QCoro::Task<bool> applyDeviceFingerprint(DeviceFingerprintProvider *provider, ApiRequestContext *context);

    // The fingerprint, then getConfig on the route's cubit unless the cubit (and so the splash) is
    // gone by then. Never throws.
    static QCoro::Task<> run(DeviceFingerprintProvider *provider, ApiRequestContext *context,
                             QPointer<ConfigCubit> cubit);
};
