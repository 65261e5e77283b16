#pragma once

#include "data/core/dto/base_api_response.h"

#include <QCoroTask>

class ApiClient;

// Catalog and favorites sync. The data object is returned as it came, so the large catalog answer
// can be read off the event-loop thread by its reader.
class SyncApi
{
public:
    explicit SyncApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<Json>> syncCatalog(Json body);
    QCoro::Task<BaseApiResponse<Json>> syncFavorites(Json body);

private:
    ApiClient *m_client;
};
