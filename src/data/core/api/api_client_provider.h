/*
 * Holds the HTTP stack as plain members: a request from the ApiClient enters the connectivity
 * check, then logging, then the Qt client. The endpoint getters build their objects over that same
 * ApiClient, and the session calls go to it as well, so sign-in state is kept in one place.
 */
#pragma once

#include "core/config/app_configuration.h"
#include "core/network/internet_connectivity_service.h"
#include "data/core/api/api_client.h"
#include "data/core/api/auth_api.h"
#include "data/core/api/call_center_api.h"
#include "data/core/api/channels_api.h"
#include "data/core/api/discounts_api.h"
#include "data/core/api/orders_api.h"
#include "data/core/api/payment_methods_api.h"
#include "data/core/api/printers_api.h"
#include "data/core/api/sync_api.h"
#include "data/core/api/system_api.h"
#include "data/core/network/connectivity_checking_client.h"
#include "data/core/network/logging_http_client.h"
#include "data/core/network/qt_http_client.h"

#include <chrono>

class ConnectionChecker;

// Owns the one HTTP stack and ApiClient of the process and hands out endpoint objects over it.
class ApiClientProvider
{
public:
    static constexpr std::chrono::milliseconds defaultTransferTimeout = std::chrono::seconds(30);

    // `transferTimeout`: a request that receives nothing for this long fails as a lost connection.
    ApiClientProvider(const QString &baseUrl, ConnectionChecker &checker, ApiRequestContext &context,
                      AppUpdateHandler *updateHandler,
                      std::chrono::milliseconds transferTimeout = defaultTransferTimeout,
                      bool requestLogging = AppConfiguration::shared().enableRequestLogging);
    ~ApiClientProvider();
    // A copy is ruled out because the members refer to one another: a copied ApiClient would still
    // send through the stack of the old provider.
    ApiClientProvider(const ApiClientProvider &) = delete;
    ApiClientProvider &operator=(const ApiClientProvider &) = delete;

    ApiClient &client() { return m_client; }
    InternetConnectivityService &connectivity() { return m_connectivity; }

    void setBearerToken(const QString &token) { m_client.setBearerToken(token); }
    void clearBearerToken() { m_client.clearBearerToken(); }
    void beginOfflineSession() { m_client.beginOfflineSession(); }

    // Each getter returns a new object by value. ApiClient's coroutines use the client again after
    // waiting for an answer, so the provider must outlive pending requests.
    AuthApi authApi() { return AuthApi(m_client); }
    SystemApi systemApi() { return SystemApi(m_client); }
    SyncApi syncApi() { return SyncApi(m_client); }
    OrdersApi ordersApi() { return OrdersApi(m_client); }
    PrintersApi printersApi() { return PrintersApi(m_client); }
    PaymentMethodsApi paymentMethodsApi() { return PaymentMethodsApi(m_client); }
    ChannelsApi channelsApi() { return ChannelsApi(m_client); }
    DiscountsApi discountsApi() { return DiscountsApi(m_client); }
    CallCenterApi callCenterApi() { return CallCenterApi(m_client); }

private:
    // Declaration order sets construction order, whatever the initializer list says: m_logging
    // needs m_platform, m_checking needs m_logging and m_connectivity, and m_client needs
    // m_checking. Destruction runs in reverse, so the client goes before the transport it refers
    // to.
    InternetConnectivityService m_connectivity;
    QtHttpClient m_platform;
    LoggingHttpClient m_logging;
    ConnectivityCheckingClient m_checking;
    ApiClient m_client;
};
