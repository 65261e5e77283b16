#pragma once

#include "data/core/dto/sync_product_dto.h"
#include "data/core/dto/sync_product_feed.h"

#include <QByteArray>
#include <QList>

#include <exception>
#include <memory>

// A catalog sync answer read in one pass. The product objects of "data" → "products" → "created" and
// "updated" are read as they are parsed and dropped at once, so a 20,000-product answer never sits
// in memory as a whole JSON tree; everything else is kept as JSON text for the envelope reader.
struct SyncCatalogStream
{
    QByteArray remainder;            // the answer without the streamed product objects
    QList<SyncProductDto> created{}; // the streamed products, in answer order
    QList<SyncProductDto> updated{};
    std::exception_ptr failure;      // the first product that did not read (created ones first)
    // When set, the products arrive through it instead, still being read (the lists above stay empty).
    std::shared_ptr<SyncProductFeed> feed{};
};

class SyncCatalogStreamDecoder
{
public:
    // Malformed JSON throws DecodingException; a product of the wrong shape is kept in `failure`.
    // Read by the fast reader when it can; any answer it does not take goes to decodeStreaming.
    static SyncCatalogStream decode(QByteArray body);
    // As decode, but an answer the fast reader takes comes back before its products are read: they
    // follow through `feed`, read on a pool thread, so whoever writes them can start at once.
    static SyncCatalogStream start(QByteArray body);
    // The same reading with the event-driven tree parser, in one pass over the text.
    static SyncCatalogStream decodeStreaming(QByteArray body);
};
