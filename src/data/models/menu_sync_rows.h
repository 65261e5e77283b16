#pragma once

#include "data/core/dto/sync_catalog_data.h"

#include <QList>

struct sqlite3;

// Writes catalog sync answers into the catalog tables. Every function runs on the thread that owns
// the connection, inside the caller's transaction, and throws SQLite::Exception on any failure.
class MenuSyncRows
{
public:
    // The whole answer: the wipe when the branch changed or when a store without variants gets
    // created products, the category and product rows, the favourites, then the catalog's settings
    // rows (cursor, branch, tax pricing mode, miscellaneous item).
    static void apply(sqlite3 *db, const SyncCatalogData &data);
    // The favourites become exactly these ids in this order; a repeated id keeps its last place.
    static void replaceFavorites(sqlite3 *db, const QList<int> &productIds);
    // Empties the seven catalog tables, one statement each.
    static void wipe(sqlite3 *db);
};
