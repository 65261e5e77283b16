/*
 * Declares the awaitable discounts request; the client is borrowed and must outlive the object.
 */
#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/discounts_data.h"

#include <QCoroTask>

class ApiClient;

class DiscountsApi
{
public:
    explicit DiscountsApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<DiscountsData>> getDiscounts();

private:
    ApiClient *m_client;
};
