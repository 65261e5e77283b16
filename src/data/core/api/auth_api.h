/*
 * Declares awaitable calls for signing in and out, permissions, active branches and device
 * registration, all sent through one client. Requests are taken by value, so the coroutine holds
 * its own copy while it is suspended.
 */
#pragma once

#include "data/core/dto/active_branches_data.h"
#include "data/core/dto/base_api_response.h"
#include "data/core/dto/desktop_login_data.h"
#include "data/core/dto/desktop_login_request.h"
#include "data/core/dto/permissions_data.h"
#include "data/core/dto/register_device_data.h"
#include "data/core/dto/register_device_request.h"

#include <QCoroTask>

class ApiClient;

// Sign-in endpoints. Stateless: the token lives in the shared client.
class AuthApi
{
public:
    explicit AuthApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<DesktopLoginData>> desktopLogin(DesktopLoginRequest request);
    QCoro::Task<BaseApiResponse<Json>> logout();
    QCoro::Task<BaseApiResponse<PermissionsData>> getPermissions();
    QCoro::Task<BaseApiResponse<ActiveBranchesData>> getActiveBranches();
    QCoro::Task<BaseApiResponse<RegisterDeviceData>> registerDevice(RegisterDeviceRequest request);

private:
    // Borrowed, not owned: the client must outlive this object.
    ApiClient *m_client;
};
