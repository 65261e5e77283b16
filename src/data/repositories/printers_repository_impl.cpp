/*
 * Forwards the request for printers to the remote data source.
 */
#include "data/repositories/printers_repository_impl.h"

QCoro::Task<QList<PrinterEntity>> PrintersRepositoryImpl::getPrinters()
{
    co_return co_await m_remote->getPrinters();
}
