/*
 * Abstract source of the printer list, fetched asynchronously as a coroutine task.
 */
#pragma once

#include "domain/entities/printer_entity.h"

#include <QCoroTask>
#include <QList>

class PrintersRepository
{
public:
    virtual ~PrintersRepository() = default;
    virtual QCoro::Task<QList<PrinterEntity>> getPrinters() = 0;
};
