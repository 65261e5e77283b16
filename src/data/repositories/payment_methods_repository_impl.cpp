/*
 * Forwards the request for payment methods to the remote data source.
 */
#include "data/repositories/payment_methods_repository_impl.h"

QCoro::Task<QList<PaymentMethodEntity>> PaymentMethodsRepositoryImpl::getPaymentMethods()
{
    co_return co_await m_remote->getPaymentMethods();
}
