#pragma once

#include "domain/catalog/menu_product_entity.h"

#include <QHash>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringView>

#include <optional>

// What the menu search and the scanner need of one product list, computed once: lower-cased search
// texts packed into a few contiguous buffers, code and name tables, and each product's channels.
// Searching 20,000 products then means one pass over memory instead of lower-casing every field on
// every key. Every answer equals the product's own containsSearchText, variantByExactBarcode,
// variantByExactSku and isAvailableFor.
class ProductSearchIndex
{
public:
    explicit ProductSearchIndex(const QList<MenuProductEntity> &products);
    // The tables point into the index's own buffers.
    ProductSearchIndex(const ProductSearchIndex &) = delete;
    ProductSearchIndex &operator=(const ProductSearchIndex &) = delete;

    // True when `products` is the very list this index was built from (same shared data).
    bool isFor(const QList<MenuProductEntity> &products) const;
    const QList<MenuProductEntity> &products() const { return m_products; }
    qsizetype size() const { return m_products.size(); }

    // Positions, ascending, of the products whose containsSearchText holds; `needle` is already
    // trimmed, lower-cased and not empty.
    QList<qsizetype> matching(const QString &needle, QStringView language) const;
    bool contains(qsizetype position, const QString &needle, QStringView language) const;
    // The lower-cased localized name.
    QStringView lowerLocalizedName(qsizetype position, QStringView language) const;

    bool isAvailableFor(qsizetype position, std::optional<int> channelId) const;
    bool isFavorite(qsizetype position) const { return m_entries.at(position).favorite; }
    int productId(qsizetype position) const { return m_entries.at(position).id; }
    int categoryId(qsizetype position) const { return m_entries.at(position).categoryId; }
    // Whether the product looks like the miscellaneous item by its barcode "0".
    bool hasMiscBarcode(qsizetype position) const { return m_entries.at(position).miscBarcode; }

    // Positions, ascending, of the products whose variantByExactBarcode / variantByExactSku finds a
    // variant for `code` (trimmed and lower-cased by the caller).
    QList<qsizetype> withExactBarcode(QStringView code) const { return lookUp(m_barcodes, code); }
    QList<qsizetype> withExactSku(QStringView code) const { return lookUp(m_skus, code); }
    // Positions of the products whose Arabic or English name, lower-cased, equals `lowerName`.
    QList<qsizetype> withLowerName(QStringView lowerName) const { return lookUp(m_names, lowerName); }
    // Position of the first product with that id, or -1.
    qsizetype positionOfId(int productId) const { return m_firstById.value(productId, -1); }

private:
    struct Entry
    {
        int id = 0;
        int categoryId = 0;
        qsizetype nameAr = 0; // start of the lower-cased Arabic name in m_common
        qsizetype nameArSize = 0;
        qsizetype nameEn = 0;
        qsizetype nameEnSize = 0;
        qsizetype channels = 0; // first of this product's channels in m_channels
        qsizetype channelCount = 0;
        bool soldEverywhere = false; // some variant has no channel prices
        bool favorite = false;
        bool miscBarcode = false;
    };

    // Code → first position, plus the later positions of codes that several products share.
    struct Table
    {
        QHash<QStringView, qsizetype> first;
        QMultiHash<QStringView, qsizetype> more;
    };

    static int slot(QStringView language) { return language == u"ar" ? 0 : 1; }
    static QList<qsizetype> lookUp(const Table &table, QStringView key);
    // Calls found(i) for each i whose piece of `text` (from starts[i] to starts[i + 1]) holds `needle`.
    template<typename Found>
    static void scan(const QString &text, const QList<qsizetype> &starts, QStringView needle, Found found);

    QList<MenuProductEntity> m_products; // shared with the indexed list, so isFor can compare buffers
    QList<Entry> m_entries;
    // Lower-cased fields, each ended by a separator, with where each product's piece starts (and one
    // extra end entry). m_common holds what is each product's own: names, SKUs and barcodes.
    QString m_common;
    QList<qsizetype> m_commonStarts;
    // Texts many products repeat (descriptions, category labels, variant names) are kept once.
    // m_productTexts[language] lists the shared texts of each product in that language;
    // m_textProducts[language] lists, for each shared text, the products using it.
    QString m_shared;
    QList<qsizetype> m_sharedStarts;
    QList<int> m_productTexts[2];
    QList<qsizetype> m_productTextStarts[2];
    QList<int> m_textProducts[2];
    QList<qsizetype> m_textProductStarts[2];
    QList<int> m_channels;
    QString m_codes; // normalised barcodes and SKUs the code tables point into
    Table m_barcodes;
    Table m_skus;
    Table m_names;
    QHash<int, qsizetype> m_firstById;
};
