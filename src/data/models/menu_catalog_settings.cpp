/*
 * Converts the catalog's settings between stored texts and typed values, and reads or writes one
 * settings row at a time through a statement the caller has prepared.
 */
#include "data/models/menu_catalog_settings.h"

namespace MenuCatalogSettings {

MenuMiscItem miscItemFrom(const std::optional<QString> &enabled, const std::optional<QString> &productId)
{
    MenuMiscItem item;
    // A missing row compares unequal to the text, so it reads as disabled.
    item.enabled = enabled == QStringLiteral("true");
    if (productId) {
        bool ok = false;
        const int id = productId->toInt(&ok, 10);
        if (ok && id >= 1)
            item.productId = id;
    }
    return item;
}

QString enabledText(bool enabled)
{
    return enabled ? QStringLiteral("true") : QStringLiteral("false");
}

QString productIdText(std::optional<int> productId)
{
    return productId ? QString::number(*productId) : QString();
}

std::optional<QString> read(MenuSqliteStatement &select, const QString &key)
{
    select.bind(1, key);
    if (!select.next())
        return std::nullopt;
    std::optional<QString> value = select.optionalText(0);
    // Stepping past the last row resets the statement; without that, binding the next key would
    // fail.
    while (select.next()) {
    }
    return value;
}

void write(MenuSqliteStatement &upsert, const QString &key, const QString &value)
{
    upsert.bind(1, key);
    upsert.bind(2, value);
    upsert.run();
}

} // namespace MenuCatalogSettings
