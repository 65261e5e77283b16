/*
 * Runs the two awaited steps of the splash in order, the fingerprint and then the configuration
 * request. A failure of the first is logged and does not stop the second. The cubit is held weakly
 * and tested before each step, because the splash can disappear while a step is suspended.
 */
#include "presentation/splash/splash_startup.h"

#include "core/config/app_configuration.h"
#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/utils/device_fingerprint_provider.h"
#include "data/core/api/api_request_context.h"
#include "presentation/splash/config_cubit.h"

#include <optional>

QCoro::Task<bool> SplashStartup::applyDeviceFingerprint(DeviceFingerprintProvider *provider,
                                                        ApiRequestContext *context)
{
    std::optional<QString> fingerprint;
    try {
        fingerprint = co_await provider->getFingerprint();
    } catch (...) {
        // The backend then sees a terminal without a fingerprint; nothing to tell the cashier.
        logFailure(lcApp, "Computing the device fingerprint", std::current_exception());
    }
    // An empty optional here means that the computation threw, and the context is then left as it
    // was.
    if (!fingerprint)
        co_return false;
    context->setFingerprint(*fingerprint);
    co_return true;
}

QCoro::Task<> SplashStartup::run(DeviceFingerprintProvider *provider, ApiRequestContext *context,
                                 QPointer<ConfigCubit> cubit)
{
    AppConfiguration::shared();
    if (!cubit)
        co_return;
    // The answer is ignored on purpose: the configuration is requested with or without a
    // fingerprint.
    co_await applyDeviceFingerprint(provider, context);
    if (!cubit)
        co_return;
    co_await cubit->getConfig();
}
