/*
 * Wires the HTTP clients into a chain, each wrapping the one before, and closes the outermost on
 * destruction.
 */
#include "data/core/api/api_client_provider.h"

ApiClientProvider::ApiClientProvider(const QString &baseUrl, ConnectionChecker &checker, ApiRequestContext &context,
                                     AppUpdateHandler *updateHandler, std::chrono::milliseconds transferTimeout,
                                     bool requestLogging)
    : m_connectivity(checker),
      m_platform(transferTimeout),
      m_logging(m_platform, requestLogging),
      m_checking(m_logging, m_connectivity),
      m_client(baseUrl, m_checking, context, updateHandler)
{
}

ApiClientProvider::~ApiClientProvider()
{
    // Runs before the members are destroyed, so the inner clients still exist while the outer one
    // closes.
    m_checking.close();
}
