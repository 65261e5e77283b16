// Every amount is written in one place: the built-in texts when no shop currency is set, the shop's
// symbol, decimals and side when one is.
#include "core/localization/money_text.h"

#include <gtest/gtest.h>

namespace {

// Sets the process-wide shop currency for one block and clears it on leaving, so a case cannot
// pass its currency on to the next.
struct ShopCurrencyScope
{
    explicit ShopCurrencyScope(std::optional<ShopCurrency> currency) { MoneyText::setShopCurrency(std::move(currency)); }
    ~ShopCurrencyScope() { MoneyText::setShopCurrency(std::nullopt); }
};

// Runs amounts through each style without a shop currency, then with one.
TEST(MoneyTextTest, WritesEveryAmountByOneRule)
{
    using Style = MoneyText::Style;
    // The fields are the symbol, the number of decimals, and whether the symbol stands in front.
    const ShopCurrency jod{QStringLiteral("JOD"), 3, false};
    const ShopCurrency dollars{QStringLiteral("$"), 2, true};
    // Without a currency, plain3 turns 0.125 into 0.130, two decimals padded to three, while
    // grouped3 keeps the third: 0.0005 gives 0.001. An amount that rounds to zero loses its minus
    // sign.
    const struct
    {
        std::optional<ShopCurrency> currency;
        double amount;
        Style style;
        const char *expected;
    } cases[] = {
        // Built-in texts, exactly as before.
        {std::nullopt, 12.345, Style::dollars, "$12.35"},
        {std::nullopt, 1.005, Style::dollars, "$1.01"},
        {std::nullopt, -0.004, Style::dollars, "$0.00"},
        {std::nullopt, -3.5, Style::dollars, "$-3.50"},
        {std::nullopt, 1234.5, Style::plain3, "1234.500"},
        {std::nullopt, 0.125, Style::plain3, "0.130"},
        {std::nullopt, 1234.5, Style::grouped3, "1,234.500"},
        {std::nullopt, 0.0005, Style::grouped3, "0.001"},
        // The shop's currency, whatever the place asked for.
        {jod, 12.3455, Style::dollars, "12.346 JOD"},
        {jod, 1234.5, Style::grouped3, "1234.500 JOD"},
        {jod, -0.0004, Style::plain3, "0.000 JOD"},
        {dollars, 0.145, Style::grouped3, "$0.15"},
        {ShopCurrency{QStringLiteral("د.أ"), 0, false}, 2.5, Style::dollars, "3 د.أ"},
    };
    for (const auto &c : cases) {
        ShopCurrencyScope scope(c.currency);
        EXPECT_EQ(MoneyText::format(c.amount, c.style), QString::fromUtf8(c.expected)) << c.expected;
    }

    ShopCurrencyScope scope(jod);
    EXPECT_EQ(MoneyText::formatText(QStringLiteral("1,234.5")), QStringLiteral("1234.500 JOD"));
    EXPECT_EQ(MoneyText::formatText(QStringLiteral("n/a")), QStringLiteral("n/a"));
    EXPECT_EQ(MoneyText::figure(7.0), QStringLiteral("7.000"));
    EXPECT_EQ(MoneyText::currencyName(), QStringLiteral("JOD"));
    // Cleared early to test the built-in form within the same block; the scope simply clears it
    // again at the end.
    MoneyText::setShopCurrency(std::nullopt);
    EXPECT_EQ(MoneyText::currencyName(), std::nullopt);
    // The typed comma is read as grouping, so the text parses to 1234.5 and is written anew.
    EXPECT_EQ(MoneyText::formatText(QStringLiteral("1,234.5")), QStringLiteral("$1234.50"));
}

} // namespace
