#pragma once

#include "data/core/database/app_database.h"

#include <QStringList>

#include <string>

namespace test {

// Every row of a query as "a|b|NULL", in query order.
QStringList rows(AppDatabase &database, std::string sql);
void exec(AppDatabase &database, std::string sql);
// Every row of the seven catalog tables and every catalog settings row, each table in key order.
QStringList catalogSnapshot(AppDatabase &database);

} // namespace test
