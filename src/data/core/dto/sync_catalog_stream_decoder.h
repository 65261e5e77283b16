#pragma once

#include "data/core/dto/sync_product_dto.h"

#include <QByteArray>
#include <QList>

#include <exception>

// A catalog sync answer read in one pass. The product objects of "data" → "products" → "created" and
// "updated" are read as they are parsed and dropped at once, so a 20,000-product answer never sits
// in memory as a whole JSON tree; everything else is kept as JSON text for the envelope reader.
struct SyncCatalogStream
{
    QByteArray remainder;            // the answer without the streamed product objects
    QList<SyncProductDto> created{}; // the streamed products, in answer order
    QList<SyncProductDto> updated{};
    std::exception_ptr failure;      // the first product that did not read (created ones first)
};

class SyncCatalogStreamDecoder
{
public:
    // Malformed JSON throws DecodingException; a product of the wrong shape is kept in `failure`.
    static SyncCatalogStream decode(QByteArray body);
};
