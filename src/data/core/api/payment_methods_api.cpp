/*
 * Fetches the payment methods through the shared client, which turns the answer into
 * PaymentMethodsData by its fromJson reader.
 */
#include "data/core/api/payment_methods_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<PaymentMethodsData>> PaymentMethodsApi::getPaymentMethods()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::paymentMethods, &PaymentMethodsData::fromJson);
}
