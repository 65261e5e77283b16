/*
 * Declares the awaitable payment methods request; the client is kept as a borrowed pointer and
 * must outlive the object.
 */
#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/payment_methods_data.h"

#include <QCoroTask>

class ApiClient;

class PaymentMethodsApi
{
public:
    explicit PaymentMethodsApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<PaymentMethodsData>> getPaymentMethods();

private:
    ApiClient *m_client;
};
