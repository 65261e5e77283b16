/*
 * Serves payment methods through the repository interface by passing each request on to a shared
 * remote data source.
 */
#pragma once

#include "data/datasources/payment_methods_remote_data_source.h"
#include "domain/repositories/payment_methods_repository.h"

#include <memory>

// Straight to the backend: no caching, no catching.
class PaymentMethodsRepositoryImpl : public PaymentMethodsRepository
{
public:
    // The source must not be null: getPaymentMethods dereferences it without a check.
    explicit PaymentMethodsRepositoryImpl(std::shared_ptr<PaymentMethodsRemoteDataSource> remote) : m_remote(std::move(remote)) {}

    QCoro::Task<QList<PaymentMethodEntity>> getPaymentMethods() override;

private:
    std::shared_ptr<PaymentMethodsRemoteDataSource> m_remote;
};
