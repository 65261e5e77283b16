/*
 * Abstract source of the discount list, which callers obtain by awaiting a task.
 */
#pragma once

#include "domain/entities/discount_entity.h"

#include <QCoroTask>
#include <QList>

class DiscountsRepository
{
public:
    virtual ~DiscountsRepository() = default;
    virtual QCoro::Task<QList<DiscountEntity>> getDiscounts() = 0;
};
