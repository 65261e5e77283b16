/*
 * An abstract source of payment methods, answered asynchronously as a list of entities.
 */
#pragma once

#include "domain/entities/payment_method_entity.h"

#include <QCoroTask>
#include <QList>

class PaymentMethodsRemoteDataSource
{
public:
    virtual ~PaymentMethodsRemoteDataSource() = default;
    virtual QCoro::Task<QList<PaymentMethodEntity>> getPaymentMethods() = 0;
};
