#pragma once

#include "data/core/api/payment_methods_api.h"
#include "data/datasources/payment_methods_remote_data_source.h"

// Entities in answer order. Needs a successful envelope with data, else RemoteApiException with
// status 0; ApiException is mapped, other failures pass unchanged.
class ApiPaymentMethodsRemoteDataSource : public PaymentMethodsRemoteDataSource
{
public:
    explicit ApiPaymentMethodsRemoteDataSource(PaymentMethodsApi api) : m_api(api) {}

    QCoro::Task<QList<PaymentMethodEntity>> getPaymentMethods() override;

private:
    PaymentMethodsApi m_api;
};
