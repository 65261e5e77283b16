/*
 * Fetches the printers through the shared client, which applies PrintersData::fromJson to the
 * answer.
 */
#include "data/core/api/printers_api.h"

#include "data/core/api/api_client.h"
#include "data/core/api/api_endpoints.h"

QCoro::Task<BaseApiResponse<PrintersData>> PrintersApi::getPrinters()
{
    co_return co_await m_client->getEnvelope(ApiEndpoints::printers, &PrintersData::fromJson);
}
