/*
 * Declares the awaitable printers request; the client is borrowed and must outlive the object.
 */
#pragma once

#include "data/core/dto/base_api_response.h"
#include "data/core/dto/printers_data.h"

#include <QCoroTask>

class ApiClient;

class PrintersApi
{
public:
    explicit PrintersApi(ApiClient &client) : m_client(&client) {}

    QCoro::Task<BaseApiResponse<PrintersData>> getPrinters();

private:
    ApiClient *m_client;
};
