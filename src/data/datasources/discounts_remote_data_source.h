/*
 * Abstract source of the discounts, which lets callers work without the backend client.
 */
#pragma once

#include "domain/entities/discount_entity.h"

#include <QCoroTask>
#include <QList>

class DiscountsRemoteDataSource
{
public:
    virtual ~DiscountsRemoteDataSource() = default;
    virtual QCoro::Task<QList<DiscountEntity>> getDiscounts() = 0;
};
