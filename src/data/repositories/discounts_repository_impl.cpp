/*
 * Returns the discounts just as the remote source delivers them.
 */
#include "data/repositories/discounts_repository_impl.h"

QCoro::Task<QList<DiscountEntity>> DiscountsRepositoryImpl::getDiscounts()
{
    co_return co_await m_remote->getDiscounts();
}
