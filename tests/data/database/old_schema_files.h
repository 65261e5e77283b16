#pragma once

#include <QByteArray>
#include <QString>

#include <SQLiteCpp/Database.h>

#include <string>
#include <vector>

// Database files as earlier releases of the client left them, written with plain SQLite so that the
// product's own table definitions are not used to build its inputs.
namespace old_schema {

// The tables of a file at `version` (1 to 9) with a little content in each: an "offline_ready" and a
// "catalog_last_sync_at" setting, and one row in every other table the version had.
void writeFile(const QString &path, int version);

// Table names of a file at `version`, sorted.
std::vector<std::string> tablesOfVersion(int version);

QByteArray readBytes(const QString &path);
void writeBytes(const QString &path, const QByteArray &bytes);

int userVersion(SQLite::Database &db);
// Sorted names of the tables in the file (no internal SQLite tables).
std::vector<std::string> tableNames(SQLite::Database &db);

} // namespace old_schema
