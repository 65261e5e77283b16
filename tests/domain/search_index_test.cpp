/*
 * These tests hold the product search index to the answers of a plain scan over the products. The
 * main one generates a catalog, plants odd data in it, builds the index and compares text, channel
 * and code look-ups with what each product answers for itself, so the products are the reference.
 * The others check when an index still belongs to a list, and the counts, ids and codes of the
 * generated catalog.
 */
#include "catalog_generator.h"
#include "domain_builders.h"

#include "domain/catalog/category_tree.h"
#include "domain/catalog/product_search_index.h"

#include <gtest/gtest.h>

#include <random>

namespace {
// Search texts drawn from the catalog itself (pieces of every searched field, in any case), plus
// Arabic, blanks, and texts holding the character the index joins fields with.
QStringList sampleQueries(const QList<MenuProductEntity> &products, std::mt19937 &random)
{
    // Texts with U+001F must not match merely because the index joins fields with it. The Turkish,
    // Greek and German ones meet the name the test gives to the product at position 8, where
    // changing case can turn one letter into two characters or allow more than one form.
    QStringList queries{QStringLiteral("lat"), QStringLiteral("شاو"), QStringLiteral("large"), QStringLiteral("وسط"),
                        QStringLiteral("sku-000"), QStringLiteral("6290000"), QStringLiteral("drinks hot"),
                        QStringLiteral("مشروبات"), QStringLiteral("made fresh"), QStringLiteral("يحضر"),
                        QString(QStringLiteral("small") + QChar(0x1F) + QStringLiteral("sku")),
                        QStringLiteral("e\u001F"), QStringLiteral("zzz"), QString::fromUtf8("i\u0307st"),
                        QString::fromUtf8("\u03C3\u03BF\u03C3"), QStringLiteral("strasse"), QString::fromUtf8("stra\u00DF"),
                        QStringLiteral("a"), QStringLiteral("7")};
    const auto pick = [&](int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); };
    for (int i = 0; i < 300; ++i) {
        const MenuProductEntity &p = products.at(pick(static_cast<int>(products.size())));
        const ProductVariantEntity &v = p.variants.at(pick(static_cast<int>(p.variants.size())));
        const QStringList fields{p.nameAr,          p.nameEn,          p.descriptionAr,   p.descriptionEn,
                                 p.categoryLabelAr, p.categoryLabelEn, p.sku.value_or(QString()),
                                 v.nameAr.value_or(QString()),          v.nameEn.value_or(QString()),
                                 v.barcode.value_or(QString())};
        const QString &field = fields.at(pick(static_cast<int>(fields.size())));
        if (field.isEmpty())
            continue;
        // A piece has one to six characters, fewer where the field ends, and may begin or end with
        // a blank.
        const int start = pick(static_cast<int>(field.size()));
        QString piece = field.mid(start, 1 + pick(6));
        if (pick(3) == 0)
            piece = piece.toUpper();
        queries.append(piece);
    }
    return queries;
}
} // namespace

TEST(ProductSearchIndexTest, AnswersExactlyAsTheProductsThemselves)
{
    MenuCatalogEntity catalog = generateCatalog({.seed = 7, .productCount = 1200});
    // Odd data the generator never makes: blank and padded names, codes in mixed case, no variants.
    catalog.products[3].nameEn.clear();
    catalog.products[4].variants[0].nameEn = QStringLiteral("  Jumbo  ");
    // Three products share one code in different spellings: a variant at position 5, the product
    // itself at 6, which has no variants, and the product itself at 7, which keeps them. Exact
    // look-up ignores case and outer blanks, so abc-77 must find 5 and 7.
    catalog.products[5].variants[1].barcode = QStringLiteral(" AbC-77 ");
    catalog.products[6].variants.clear();
    catalog.products[6].barcode = QStringLiteral("ABC-77");
    catalog.products[7].barcode = QStringLiteral(" abc-77");
    catalog.products[8].nameEn = QString::fromUtf8("\u0130stanbul \u03A3\u039F\u03A3 Stra\u00DFe");
    // Channel 9 is listed twice, first unavailable and then available. The check further down
    // expects false, so the second entry must not override the first.
    catalog.products[8].variants[2].channelPrices = {channelPrice(9, 1.0, false), channelPrice(9, 2.0, true)};

    // The edits have to come first: an index no longer belongs to a list that is changed after it
    // was built.
    const ProductSearchIndex index(catalog.products);
    std::mt19937 random(99);
    const QStringList queries = sampleQueries(catalog.products, random);
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        for (const QString &query : queries) {
            // The index is given a needle already trimmed and lower-cased, while
            // containsSearchText gets the raw query and has to reach the same answer. Queries that
            // are blank after trimming are not compared.
            const QString needle = query.trimmed().toLower();
            if (needle.isEmpty())
                continue;
            QList<qsizetype> expected;
            for (qsizetype i = 0; i < catalog.products.size(); ++i) {
                const bool direct = catalog.products.at(i).containsSearchText(query, language);
                if (direct)
                    expected.append(i);
                ASSERT_EQ(index.contains(i, needle, language), direct)
                    << "product " << catalog.products.at(i).id << ", query " << query.toStdString() << ", "
                    << language.toStdString();
            }
            ASSERT_EQ(index.matching(needle, language), expected) << query.toStdString() << ", " << language.toStdString();
        }
    }

    for (qsizetype i = 0; i < catalog.products.size(); ++i) {
        for (std::optional<int> channel : {std::optional<int>(), std::optional<int>(1), std::optional<int>(2),
                                           std::optional<int>(9)}) {
            ASSERT_EQ(index.isAvailableFor(i, channel), catalog.products.at(i).isAvailableFor(channel))
                << "product " << catalog.products.at(i).id;
        }
    }
    EXPECT_FALSE(index.isAvailableFor(8, 9));
    EXPECT_TRUE(index.isAvailableFor(6, 1)); // the product without variants: its own channel prices

    // Code tables list exactly the products whose own look-up finds a variant.
    QStringList codes{QStringLiteral("abc-77"), QStringLiteral("sku-000012-3"), QStringLiteral("sku-000012")};
    for (int id : {1, 77, 1200})
        codes.append(generatedBarcode(id, 2));
    for (const QString &code : codes) {
        QList<qsizetype> byBarcode;
        QList<qsizetype> bySku;
        for (qsizetype i = 0; i < catalog.products.size(); ++i) {
            if (catalog.products.at(i).variantByExactBarcode(code))
                byBarcode.append(i);
            if (catalog.products.at(i).variantByExactSku(code))
                bySku.append(i);
        }
        EXPECT_EQ(index.withExactBarcode(code), byBarcode) << code.toStdString();
        EXPECT_EQ(index.withExactSku(code), bySku) << code.toStdString();
    }
    // The product without variants has no default variant to answer with.
    EXPECT_EQ(index.withExactBarcode(QStringLiteral("abc-77")), (QList<qsizetype>{5, 7}));
    EXPECT_EQ(index.positionOfId(catalog.products.at(9).id), 9);
    EXPECT_EQ(index.positionOfId(-1), -1);
    // The English name at position 3 was cleared, so the Arabic one is expected in its place.
    EXPECT_EQ(index.lowerLocalizedName(3, QStringLiteral("en")).toString(), catalog.products.at(3).nameAr.toLower());
}

TEST(ProductSearchIndexTest, RecognisesOnlyTheListItWasBuiltFrom)
{
    const QList<MenuProductEntity> products = generateCatalog({.productCount = 10}).products;
    const ProductSearchIndex index(products);
    EXPECT_TRUE(index.isFor(products));
    // A Qt list copy shares its storage until it is written to, so it still counts as the same
    // list; the write through copy[0] gives it storage of its own.
    QList<MenuProductEntity> copy = products;
    EXPECT_TRUE(index.isFor(copy));
    copy[0].nameEn = QStringLiteral("Changed");
    EXPECT_FALSE(index.isFor(copy));
    QList<MenuProductEntity> equal = products;
    equal.detach();
    // The contents are still equal here, so isFor goes by the storage and not by comparing
    // products.
    EXPECT_FALSE(index.isFor(equal));
}

TEST(CatalogGeneratorTest, FollowsTheRecipe)
{
    const MenuCatalogEntity catalog = generateCatalog({.productCount = 500});
    ASSERT_EQ(catalog.categories.size(), 200);
    ASSERT_EQ(catalog.products.size(), 500);
    const CategoryTree tree = CategoryTree::fromCategories(catalog.categories);
    EXPECT_EQ(tree.childrenOf(std::nullopt).size(), 8);
    // The category itself is counted with its 4 children and the 20 below them; 8 roots of 25 make
    // the 200 categories expected above.
    EXPECT_EQ(tree.descendantCategoryIds(1).size(), 1 + 4 + 20);
    const MenuProductEntity &p = catalog.products.at(41);
    EXPECT_EQ(p.id, 42);
    EXPECT_EQ(p.categoryId, 41 + 41 % 160);
    EXPECT_EQ(p.variants.size(), 3);
    // Id 422 is product 42 followed by variant 2, and the product's barcode and SKU are expected
    // to follow that same default variant.
    EXPECT_EQ(p.defaultVariant()->id, 422);
    EXPECT_EQ(p.barcode, generatedBarcode(42, 2));
    EXPECT_EQ(p.sku, QStringLiteral("SKU-000042-2"));
    EXPECT_EQ(generatedBarcode(42, 2), QStringLiteral("6290000004229"));
    for (const ProductVariantEntity &v : p.variants) {
        EXPECT_EQ(v.channelPrices.size(), 2);
        EXPECT_EQ(v.toppings.size(), 4);
    }
    EXPECT_TRUE(p.nameEn.endsWith(QStringLiteral(" 42")));
    EXPECT_FALSE(p.nameAr.isEmpty());
    // Same seed, same catalog.
    EXPECT_EQ(generateCatalog({.productCount = 500}), catalog);
}
