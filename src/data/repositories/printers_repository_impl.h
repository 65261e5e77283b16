/*
 * Serves printers through the repository interface by passing each request on to a shared remote
 * data source.
 */
#pragma once

#include "data/datasources/printers_remote_data_source.h"
#include "domain/repositories/printers_repository.h"

#include <memory>

// Straight to the backend: no caching, no catching.
class PrintersRepositoryImpl : public PrintersRepository
{
public:
    // The source must not be null: getPrinters dereferences it without a check.
    explicit PrintersRepositoryImpl(std::shared_ptr<PrintersRemoteDataSource> remote) : m_remote(std::move(remote)) {}

    QCoro::Task<QList<PrinterEntity>> getPrinters() override;

private:
    std::shared_ptr<PrintersRemoteDataSource> m_remote;
};
