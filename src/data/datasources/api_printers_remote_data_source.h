#pragma once

#include "data/core/api/printers_api.h"
#include "data/datasources/printers_remote_data_source.h"

// Entities in answer order. Needs a successful envelope with data, else RemoteApiException with
// status 0; ApiException is mapped, other failures pass unchanged.
class ApiPrintersRemoteDataSource : public PrintersRemoteDataSource
{
public:
    explicit ApiPrintersRemoteDataSource(PrintersApi api) : m_api(api) {}

    QCoro::Task<QList<PrinterEntity>> getPrinters() override;

private:
    PrintersApi m_api;
};
