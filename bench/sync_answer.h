#pragma once

#include "data/core/dto/sync_catalog_data.h"

#include <QByteArray>

// What the sync endpoint does with an answer body, without the HTTP round trip.
SyncCatalogData decodeSyncAnswer(QByteArray body);
