#pragma once

#include "data/models/menu_catalog_model.h"

#include <QString>

struct sqlite3;

// Reads the stored catalog: seven queries, one per catalog table, whatever the catalog's size, and
// the catalog's settings rows; the rows are joined in memory, each going straight to its owner found
// by id, so reading stays linear in the number of rows. Variants and toppings are read in table
// order and put in sort order per owner, which gives what ordering the whole table would. Rows
// whose owner is missing are not used. A value of the wrong type throws SQLite::Exception.
class MenuCatalogRows
{
public:
    // Runs on the thread that owns the connection.
    static MenuCatalogModel read(sqlite3 *db, const QString &avatarUrl);
};
