#pragma once

#include "data/core/dto/sync_product_dto.h"

#include <QSet>
#include <QString>

#include <optional>

// Texts that thousands of products repeat (size names, topping names, prices, slugs) are kept once:
// a 20,000-product answer then takes a fraction of the memory, and of the time spent allocating it.
class SyncSharedTexts
{
public:
    void share(QString &text)
    {
        if (text.isEmpty())
            return;
        const auto it = m_texts.constFind(text);
        if (it != m_texts.cend())
            text = *it;
        else
            m_texts.insert(text);
    }
    void share(std::optional<QString> &text)
    {
        if (text)
            share(*text);
    }
    void share(LocalizedText &text)
    {
        share(text.ar);
        share(text.en);
    }
    void share(SyncProductDto &product)
    {
        share(product.description);
        for (SyncVariantDto &variant : product.variants) {
            share(variant.name);
            share(variant.price);
            share(variant.imageUrl);
            for (SyncProductChannelPriceDto &price : variant.prices) {
                share(price.slug);
                share(price.price);
            }
            for (SyncToppingDto &topping : variant.toppings) {
                share(topping.name);
                share(topping.price);
                share(topping.imageUrl);
            }
        }
    }

private:
    QSet<QString> m_texts;
};
