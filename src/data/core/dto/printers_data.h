#pragma once

#include "data/core/dto/json_readers.h"
#include "domain/entities/printer_entity.h"

#include <QList>
#include <QString>

#include <optional>

// One kitchen network printer.
struct PrinterDto
{
    int id = 0;
    QString name;
    QString ipAddress;
    std::optional<int> port;
    int paperWidth = 80; // millimetres
    int copies = 1;
    bool isDefault = false;
    QList<int> categoryIds;

    static PrinterDto fromJson(const Json &object);
    PrinterEntity toEntity() const { return {ipAddress, port, paperWidth, copies, categoryIds}; }
};

// Data of GET "/printers". Elements that are not objects are skipped; a "printers" value that is
// not a list throws DecodingException.
struct PrintersData
{
    QList<PrinterDto> printers;

    static PrintersData fromJson(const Json &object);
};
