#include "domain_builders.h"

#include "domain/cart/cart_line_entity.h"
#include "domain/cart/selected_topping_entity.h"
#include "domain/entities/held_order_entity.h"

#include <gtest/gtest.h>

namespace {
SelectedToppingEntity chosen(int id, int quantity, double price = 0.5, const QString &nameEn = QString(),
                             const QString &nameAr = QString())
{
    return SelectedToppingEntity{id, nameAr, nameEn, price, quantity};
}

CartLineEntity lineOf(int productId, std::optional<int> variantId, QList<SelectedToppingEntity> toppings = {})
{
    CartLineEntity line;
    line.product = product(productId, QStringLiteral("Burger"), {variant(15, 2.0)});
    if (variantId)
        line.variant = variant(*variantId, 2.0);
    line.toppings = std::move(toppings);
    line.unitPrice = 2.0;
    line.channelId = 1;
    return line;
}

CartLineEntity miscLine(const QString &name, double price)
{
    CartLineEntity line;
    line.product = product(42, QStringLiteral("Open item"), {variant(42, 0.0)});
    line.displayName = name;
    line.unitPrice = price;
    return line;
}
} // namespace

TEST(CartLineKeyTest, KeysIdentifyTheConfiguration)
{
    CartLineEntity overridden = lineOf(7, 15);
    overridden.priceOverridden = true;
    CartLineEntity otherChannel = lineOf(7, 15);
    otherChannel.channelId = 2;
    otherChannel.channelSlug = QStringLiteral("delivery");
    CartLineEntity blankName = lineOf(7, 15);
    blankName.displayName = QStringLiteral("   ");

    const QList<std::pair<CartLineEntity, QString>> cases{
        {lineOf(7, 15), QStringLiteral("p:7:v:15:")},
        {lineOf(7, 15, {chosen(3, 1), chosen(9, 2)}), QStringLiteral("p:7:v:15:3x1|9x2")},
        {lineOf(7, 15, {chosen(9, 2), chosen(3, 1)}), QStringLiteral("p:7:v:15:9x2|3x1")},
        {lineOf(7, std::nullopt), QStringLiteral("p:7:v:0:")},
        {overridden, QStringLiteral("p:7:v:15::o:2.0000")},
        {otherChannel, QStringLiteral("p:7:v:15:")},
        {blankName, QStringLiteral("p:7:v:15:")},
        {miscLine(QStringLiteral("Extra sauce"), 1.5), QStringLiteral("misc:42:Extra sauce:1.5000")},
        {miscLine(QStringLiteral("  Tip "), 0.125), QStringLiteral("misc:42:Tip:0.1250")},
    };
    for (const auto &[line, key] : cases)
        EXPECT_EQ(line.configurationKey(), key);
}

TEST(CartLineTest, UnitPriceUsesTheChannelPriceElseTheBasePricePlusToppings)
{
    const ProductVariantEntity v = variant(15, 3.0, {channelPrice(1, 4.0)});
    const QList<SelectedToppingEntity> toppings{chosen(1, 2, 0.5), chosen(2, 1, 1.0)};
    EXPECT_DOUBLE_EQ(CartLineEntity::unitPriceFor(1, toppings, v), 6.0);
    EXPECT_DOUBLE_EQ(CartLineEntity::unitPriceFor(2, toppings, v), 5.0);
    EXPECT_DOUBLE_EQ(CartLineEntity::unitPriceFor(std::nullopt, {}, v), 3.0);
}

TEST(CartLineTest, NamesAndLabels)
{
    ProductVariantEntity large = variant(15, 2.0);
    large.nameEn = QStringLiteral("Large");
    large.nameAr = QStringLiteral("كبير");
    CartLineEntity line = lineOf(7, std::nullopt, {chosen(1, 1, 0.5, QStringLiteral("Cheese"), QStringLiteral("جبنة")),
                                                   chosen(2, 2, 0.5, QStringLiteral("Onion"))});
    line.product.nameAr = QStringLiteral("برجر");
    const QString en = QStringLiteral("en");
    const QString ar = QStringLiteral("ar");

    EXPECT_EQ(line.orderName(en), QStringLiteral("Burger"));
    line.variant = large;
    EXPECT_EQ(line.orderName(en), QStringLiteral("Burger - Large"));
    EXPECT_EQ(line.orderName(ar), QStringLiteral("برجر - كبير"));
    line.variant->nameEn = QStringLiteral(" ");
    line.variant->nameAr = std::nullopt;
    EXPECT_EQ(line.orderName(en), QStringLiteral("Burger"));

    EXPECT_EQ(line.toppingsLabel(en), QString::fromUtf8("Cheese \u00B7 Onion \u00D72"));
    EXPECT_EQ(line.toppingsLabel(ar), QString::fromUtf8("جبنة \u00B7 Onion \u00D72"));
    EXPECT_EQ(lineOf(7, 15).toppingsLabel(en), std::nullopt);

    EXPECT_EQ(miscLine(QStringLiteral("  Tip  "), 1.0).orderName(en), QStringLiteral("Tip"));
}

TEST(CartLineTest, PictureAndConfigurability)
{
    CartLineEntity line = lineOf(7, 15);
    line.product.imageUrl = QStringLiteral("https://pictures.test/product.png");
    EXPECT_EQ(line.imageUrl(), QStringLiteral("https://pictures.test/product.png"));
    line.variant->imageUrl = QStringLiteral("   ");
    EXPECT_EQ(line.imageUrl(), QStringLiteral("https://pictures.test/product.png"));
    line.variant->imageUrl = QStringLiteral(" https://pictures.test/large.png ");
    EXPECT_EQ(line.imageUrl(), QStringLiteral("https://pictures.test/large.png"));

    // Two sizes on the line's channel: the line can be reconfigured, unless it is an open-price line.
    line.product = product(7, QStringLiteral("Burger"), {variant(15, 2.0), variant(16, 3.0)});
    EXPECT_TRUE(line.canEditConfiguration());
    line.channelId = std::nullopt;
    EXPECT_FALSE(line.canEditConfiguration());
    CartLineEntity misc = miscLine(QStringLiteral("Tip"), 1.0);
    misc.product = line.product;
    misc.channelId = 1;
    EXPECT_FALSE(misc.canEditConfiguration());
}

TEST(CartLineTest, CopyKeepsWhatIsLeftOutAndTheDisplayName)
{
    CartLineEntity line = miscLine(QStringLiteral("Water"), 0.5);
    line.channelId = 1;
    line.channelSlug = QStringLiteral("normal");
    line.variant = variant(42, 0.0);
    const CartLineEntity copy = line.copyWith({.quantity = 3, .unitPrice = 0.75});
    EXPECT_EQ(copy.quantity, 3);
    EXPECT_DOUBLE_EQ(copy.unitPrice, 0.75);
    EXPECT_EQ(copy.displayName, QStringLiteral("Water"));
    EXPECT_EQ(copy.channelId, 1);
    EXPECT_EQ(copy.channelSlug, QStringLiteral("normal"));
    EXPECT_EQ(copy.variant->id, 42);
    EXPECT_EQ(line.copyWith({.channelId = 2, .priceOverridden = true}).channelId, 2);
    EXPECT_TRUE(line.copyWith({.channelId = 2, .priceOverridden = true}).priceOverridden);
}

TEST(CartLineTest, SelectedToppingCopiesTheOffer)
{
    const SelectedToppingEntity picked =
        SelectedToppingEntity::fromTopping(topping(9, QStringLiteral("Olives"), 0.75, QStringLiteral("زيتون")), 2);
    EXPECT_EQ(picked, (SelectedToppingEntity{9, QStringLiteral("زيتون"), QStringLiteral("Olives"), 0.75, 2}));
    EXPECT_EQ(picked.localizedName(QStringLiteral("ar")), QStringLiteral("زيتون"));
}

TEST(HeldOrderTest, TotalsTakeUnitPricesAsTheyStand)
{
    CartLineEntity first = lineOf(1, 15, {chosen(1, 3, 10.0)});
    first.unitPrice = 2.5;
    first.quantity = 2;
    CartLineEntity second = lineOf(2, 15);
    second.unitPrice = 1.25;
    second.quantity = 3;
    const HeldOrderEntity order{QStringLiteral("held_1"), QStringLiteral("Table 4"), {first, second}, {}};
    EXPECT_DOUBLE_EQ(order.total(), 8.75);
    EXPECT_EQ(order.totalQuantity(), 5);
    EXPECT_DOUBLE_EQ(HeldOrderEntity{}.total(), 0.0);
}
