/*
 * Fetches the discounts with a guarded call, opens the envelope and converts each DTO to an
 * entity, one after the other.
 */
#include "data/datasources/api_discounts_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"

QCoro::Task<QList<DiscountEntity>> ApiDiscountsRemoteDataSource::getDiscounts()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getDiscounts());
    QList<DiscountEntity> entities;
    const auto data = response.requireData();
    for (const DiscountDto &dto : data.discounts)
        entities.append(dto.toEntity());
    co_return entities;
}
