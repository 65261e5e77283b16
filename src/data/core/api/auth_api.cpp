/*
 * Each call hands an endpoint to the shared client and awaits the answer's envelope. Where a
 * fromJson reader is passed along, the envelope carries that typed data; logout passes none and
 * its data stays plain Json.
 */
#include "data/core/api/auth_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<DesktopLoginData>> AuthApi::desktopLogin(DesktopLoginRequest request)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::desktopLogin, request.toJson(), &DesktopLoginData::fromJson);
}

QCoro::Task<BaseApiResponse<Json>> AuthApi::logout()
{
    // std::nullopt stands for "no body"; the other two posts send their request as JSON.
    co_return co_await m_client->postEnvelope(ApiEndpoints::logout, std::nullopt);
}

QCoro::Task<BaseApiResponse<PermissionsData>> AuthApi::getPermissions()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::permissions, &PermissionsData::fromJson);
}

QCoro::Task<BaseApiResponse<ActiveBranchesData>> AuthApi::getActiveBranches()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::activeBranches, &ActiveBranchesData::fromJson);
}

QCoro::Task<BaseApiResponse<RegisterDeviceData>> AuthApi::registerDevice(RegisterDeviceRequest request)
{
    co_return co_await m_client->postEnvelope(ApiEndpoints::registerDevice, request.toJson(),
                                              &RegisterDeviceData::fromJson);
}
