#pragma once

#include "data/core/api/discounts_api.h"
#include "data/datasources/discounts_remote_data_source.h"

// Entities in answer order. Needs a successful envelope with data, else RemoteApiException with
// status 0; ApiException is mapped, other failures pass unchanged.
class ApiDiscountsRemoteDataSource : public DiscountsRemoteDataSource
{
public:
    explicit ApiDiscountsRemoteDataSource(DiscountsApi api) : m_api(api) {}

    QCoro::Task<QList<DiscountEntity>> getDiscounts() override;

private:
    DiscountsApi m_api;
};
