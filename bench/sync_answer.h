#pragma once

#include "data/core/dto/sync_catalog_data.h"

#include <QByteArray>

// What the sync endpoint does with an answer body, without the HTTP round trip.
SyncCatalogData decodeSyncAnswer(QByteArray body);
// The same with the streaming reader alone, the one used before the fast reader.
SyncCatalogData decodeSyncAnswerStreaming(QByteArray body);
// As the endpoint reads it: the products may still be being read, handed over through the feed.
SyncCatalogData startSyncAnswer(QByteArray body);
