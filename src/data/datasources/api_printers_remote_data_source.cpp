/*
 * Fetches the printers with a guarded call, opens the envelope and converts each DTO to an entity,
 * one after the other.
 */
#include "data/datasources/api_printers_remote_data_source.h"

#include "data/core/network/api_exception_mapper.h"

QCoro::Task<QList<PrinterEntity>> ApiPrintersRemoteDataSource::getPrinters()
{
    const auto response = co_await ApiExceptionMapper::guard(m_api.getPrinters());
    QList<PrinterEntity> entities;
    const auto data = response.requireData();
    for (const PrinterDto &dto : data.printers)
        entities.append(dto.toEntity());
    co_return entities;
}
