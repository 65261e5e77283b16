#pragma once

#include <SQLiteCpp/Database.h>

// The tables of the local database and the steps that bring a file of any older version to the
// current one. The caller runs them inside its exclusive transaction together with the version write.
class AppDatabaseSchema
{
public:
    // A new file (stored version 0).
    static void create(SQLite::Database &db);
    // A file whose stored version is below the current one.
    static void upgrade(SQLite::Database &db, int fromVersion);
};
