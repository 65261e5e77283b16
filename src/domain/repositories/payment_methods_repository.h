/*
 * Abstract source of the payment method list; the result arrives through an awaitable coroutine
 * task.
 */
#pragma once

#include "domain/entities/payment_method_entity.h"

#include <QCoroTask>
#include <QList>

class PaymentMethodsRepository
{
public:
    virtual ~PaymentMethodsRepository() = default;
    virtual QCoro::Task<QList<PaymentMethodEntity>> getPaymentMethods() = 0;
};
