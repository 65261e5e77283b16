#pragma once

#include <QByteArray>
#include <QString>

namespace test {

// A catalog sync answer (the whole envelope as JSON text) of `productCount` products, ids from
// `firstProductId`, each with 3 variants, 2 channel prices and 4 toppings per variant, in 20 categories.
struct CatalogAnswer
{
    int firstProductId = 1;
    int productCount = 10;
    QString cursor = QStringLiteral("cursor-1");
    bool branchChanged = false;
    QString nameSuffix; // makes the names of one answer differ from another's

    QByteArray envelope() const;
};

} // namespace test
