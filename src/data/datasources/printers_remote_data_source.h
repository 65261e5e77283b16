/*
 * An abstract source of printers, answered by a coroutine task with their entities.
 */
#pragma once

#include "domain/entities/printer_entity.h"

#include <QCoroTask>
#include <QList>

class PrintersRemoteDataSource
{
public:
    virtual ~PrintersRemoteDataSource() = default;
    virtual QCoro::Task<QList<PrinterEntity>> getPrinters() = 0;
};
