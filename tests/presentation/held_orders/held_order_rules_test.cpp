// How many order tabs fit, the panel's money and line texts, and which order is selected.
#include "presentation/held_orders/held_order_tab_fit.h"
#include "presentation/held_orders/held_order_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(HeldOrderTabFitTest, ShowsEveryTabThatFitsAndKeepsOneBesideMore)
{
    // At scale 1 a tab is 140 wide, the gap 4.9 and "More" 108: three tabs need exactly 429.8.
    struct Case
    {
        int orders;
        double width;
        int shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 1440 by 900 is the window size that gives scale 1, so the widths below can be worked out
    // from the plain sizes.
    const HeldOrderTabFit fit = HeldOrderTabFit::fromLayout(OrderLayout::fromSize(1440, 900));
    // When not all tabs fit, each shown tab takes 140 plus a gap of 4.9, and "More" takes 108. For
    // 30 orders in 3000: (3000 - 108) / 144.9 is 19.96, so 19 are shown. "More" takes no room when
    // everything fits: 20 tabs need 2800 + 19 gaps = 2893.1 exactly. With 0.1 less than the exact
    // fit, three orders drop to two tabs. An infinite width counts as unusable, not as room for
    // all.
    for (const Case &c : {Case{0, 1000, 0}, Case{3, 429.8, 3}, Case{3, 429.7, 2}, Case{2, 1000, 2},
                          Case{20, 2893.1, 20}, Case{30, 3000, 19}, Case{10, 500, 2},
                          // Too narrow even for one tab beside "More": one is still shown.
                          Case{10, 200, 1}, Case{2, 100, 1},
                          // A single order that does not fit has nothing to put under "More".
                          Case{1, 100, 1},
                          // No usable width: the row stays empty.
                          Case{3, 0, 0}, Case{3, -10, 0}, Case{3, nan, 0}, Case{3, inf, 0}}) {
        EXPECT_EQ(fit.visibleCount(c.orders, c.width), c.shown) << c.orders << " orders in " << c.width;
    }

    // The sizes follow the window's scale within their bounds.
    const HeldOrderTabFit small = HeldOrderTabFit::fromLayout(OrderLayout::fromSize(800, 600));
    // 800 by 600 is little more than half of the scale 1 window, yet the scale stops at 0.92.
    EXPECT_DOUBLE_EQ(small.tabWidth, 0.92 * 140);
    EXPECT_DOUBLE_EQ(small.tabHeight, 0.92 * 52);
    EXPECT_DOUBLE_EQ(small.moreWidth, 0.92 * 108);
    const HeldOrderTabFit large = HeldOrderTabFit::fromLayout(OrderLayout::fromSize(2560, 1440));
    // The upper bound is 1.08, although this window is more than one and a half times the scale 1
    // size.
    EXPECT_DOUBLE_EQ(large.tabWidth, 1.08 * 140);
    EXPECT_DOUBLE_EQ(large.moreWidth, 1.08 * 108);
}

TEST(HeldOrderViewTest, MoneyHasThreeDecimalsAndNoSign)
{
    // Amounts are rounded to two decimals and then written with three, so the last digit is 0:
    // 0.125 becomes 0.130 and 10 / 3 becomes 3.330. Negative zero must not leave a minus sign.
    for (const auto &[amount, text] : std::initializer_list<std::pair<double, const char *>>{
             {2.5, "2.500"}, {1.25 * 3, "3.750"}, {0.0, "0.000"}, {-0.0, "0.000"}, {1234.5, "1234.500"},
             {0.125, "0.130"}, {10.0 / 3, "3.330"}}) {
        EXPECT_EQ(heldOrderMoneyText(amount), QString::fromUtf8(text)) << amount;
    }
}

TEST(HeldOrderViewTest, RowsNameToppingsAndChannel)
{
    const MenuProductEntity tea{.id = 100, .nameAr = QStringLiteral("شاي"), .nameEn = QStringLiteral("Tea")};
    // Toppings and the channel go into the item text only. The expected price stays at the line's
    // own 1.25 and the total at 1.25 × 3 = 3.75; the two Mints at 0.25 are not added to either.
    const CartLineEntity withEverything{.product = tea,
                                        .quantity = 3,
                                        .unitPrice = 1.25,
                                        .channelId = 2,
                                        .channelSlug = QStringLiteral("delivery"),
                                        .toppings = {SelectedToppingEntity{.toppingId = 5000,
                                                                           .nameEn = QStringLiteral("Mint"),
                                                                           .unitPrice = 0.25,
                                                                           .quantity = 2}}};
    const CartLineEntity plain{.product = tea, .quantity = 1, .unitPrice = 1.5};
    const HeldOrderEntity order{.id = QStringLiteral("held_1"), .name = QStringLiteral("A"),
                                .lines = {withEverything, plain}};

    const QList<HeldOrderRow> rows = heldOrderRows(order, QStringLiteral("en"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (HeldOrderRow{QStringLiteral("1"), QStringLiteral("Tea \u00B7 Mint \u00D72 (delivery)"),
                                        QStringLiteral("1.250"), QStringLiteral("3"), QStringLiteral("3.750")}));
    // With no toppings and no channel slug, neither the dot nor the brackets appear. The row
    // number counts from 1.
    EXPECT_EQ(rows.at(1), (HeldOrderRow{QStringLiteral("2"), QStringLiteral("Tea"), QStringLiteral("1.500"),
                                        QStringLiteral("1"), QStringLiteral("1.500")}));
    EXPECT_EQ(heldOrderItemText(plain, QStringLiteral("ar")), QStringLiteral("شاي"));
}

TEST(HeldOrderViewTest, SelectionFallsBackToTheOldestOrder)
{
    const QList<HeldOrderEntity> orders{{.id = QStringLiteral("a")}, {.id = QStringLiteral("b")}, {.id = QStringLiteral("c")}};
    struct Case
    {
        QList<HeldOrderEntity> orders;
        std::optional<QString> remembered;
        std::optional<qsizetype> selected;
    };
    // A remembered id that is no longer in the list counts like none at all: the first order is
    // taken, index 0. Only an empty list gives no selection, even when an id is remembered.
    for (const Case &c : {Case{orders, std::nullopt, 0}, Case{orders, QStringLiteral("c"), 2},
                          Case{orders, QStringLiteral("gone"), 0}, Case{{}, QStringLiteral("a"), std::nullopt},
                          Case{{}, std::nullopt, std::nullopt}}) {
        EXPECT_EQ(selectedHeldOrderIndex(c.orders, c.remembered), c.selected) << c.remembered.value_or(QStringLiteral("-")).toStdString();
    }
}
