/*
 * Answers from a new hasInternetAccess() call, not from the checker's last status.
 */
#include "core/network/internet_connectivity_service.h"

#include "core/network/connection_checker.h"

QCoro::Task<bool> InternetConnectivityService::hasConnection()
{
    co_return co_await m_checker.hasInternetAccess();
}
