#pragma once

#include <QList>
#include <QString>

#include <optional>

// A kitchen network printer and the categories whose lines it prints.
struct PrinterEntity
{
    QString ipAddress;
    std::optional<int> port;
    int paperWidth = 0; // millimetres
    int copies = 0;
    QList<int> categoryIds;

    friend bool operator==(const PrinterEntity &, const PrinterEntity &) = default;
};
