/*
 * Declares the discounts repository, a thin layer that lets callers depend on the domain interface
 * while a shared remote source does the fetching.
 */
#pragma once

#include "data/datasources/discounts_remote_data_source.h"
#include "domain/repositories/discounts_repository.h"

#include <memory>

// Straight to the backend: no caching, no catching.
class DiscountsRepositoryImpl : public DiscountsRepository
{
public:
    explicit DiscountsRepositoryImpl(std::shared_ptr<DiscountsRemoteDataSource> remote) : m_remote(std::move(remote)) {}

    QCoro::Task<QList<DiscountEntity>> getDiscounts() override;

private:
    std::shared_ptr<DiscountsRemoteDataSource> m_remote;
};
