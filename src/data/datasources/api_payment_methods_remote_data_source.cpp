/*
 * Fetches the payment methods with a guarded call, opens the envelope and converts each DTO to an
 * entity, one after the other.
 */
#include "data/datasources/api_payment_methods_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"

QCoro::Task<QList<PaymentMethodEntity>> ApiPaymentMethodsRemoteDataSource::getPaymentMethods()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getPaymentMethods());
    QList<PaymentMethodEntity> entities;
    const auto data = response.requireData();
    for (const PaymentMethodDto &dto : data.paymentMethods)
        entities.append(dto.toEntity());
    co_return entities;
}
