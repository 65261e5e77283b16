#pragma once

#include "core/app_update/app_update_controller.h"
#include "data/core/api/app_update_handler.h"
#include "core/config/app_settings.h"
#include "core/network/connection_checker.h"
#include "core/no_internet/no_internet_controller.h"
#include "core/pending_orders/pending_orders_sync_controller.h"
#include "core/session/auth_session_holder.h"
#include "core/session/sale_activity.h"
#include "data/core/api/api_request_context.h"

// The objects the whole process shares. One instance, owned by the composition root and handed to
// whoever needs them (also reachable through the service registry).
class AppGlobals
{
public:
    explicit AppGlobals(AppSettings settings, ConnectionChecker::Options checkerOptions = {});
    AppGlobals(const AppGlobals &) = delete;
    AppGlobals &operator=(const AppGlobals &) = delete;

    AppSettings settings;
    ConnectionChecker connectionChecker;
    NoInternetController noInternet;
    AppUpdateController updates;
    AppUpdateHandler updateHandler{updates};
    ApiRequestContext requestContext;
    AuthSessionHolder session;
    PendingOrdersSyncController pendingOrders;
    SaleActivity saleActivity;
};
