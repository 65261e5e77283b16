#pragma once

#include "store/database.h"

#include <QString>

namespace vds {

// The demo sign-in printed at start and listed in the README.
struct DemoSignIn {
    QString companyCode = QStringLiteral("DEMO");
    QString managerUser = QStringLiteral("manager");
    QString cashierUser = QStringLiteral("cashier");
    QString password = QStringLiteral("demo1234");
};

// Writes the demo company (branches, users, channels, payment methods, discounts) into an empty
// database. Answers false when a company is already there.
bool seedDemoCompany(Database &database, const DemoSignIn &signIn, std::int64_t now);

}  // namespace vds
