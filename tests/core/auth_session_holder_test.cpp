/*
 * Checks how AuthSessionHolder filters, sorts, names and resets the data kept for a signed-in
 * cashier. Each test builds its own holder, fills it through the setters and reads it back through
 * derived getters, so no state passes from one test to the next.
 */
#include "core/session/auth_session_holder.h"

#include <gtest/gtest.h>

namespace {
PaymentMethodEntity method(int id, const char *name, int sortOrder, bool active)
{
    // Filled by position, so a change in the entity's field order has to be mirrored here.
    return {id, QString::fromUtf8(name), sortOrder, active};
}
} // namespace

TEST(AuthSessionHolderTest, ActivePaymentMethodsDropBlankAndInactiveAndSortByOrder)
{
    AuthSessionHolder session;
    // Method 2 has a blank name and method 4 is inactive. Both have sort order 0, so either would
    // come first if it slipped through.
    session.setPaymentMethods({method(1, "Card", 3, true), method(2, "   ", 0, true), method(3, "Cash", 1, true),
                               method(4, "Voucher", 0, false), method(5, "Wallet", 2, true)});
    QList<int> ids;
    for (const PaymentMethodEntity &m : session.activePaymentMethods())
        ids.append(m.id);
    // Methods 1, 3 and 5 remain with sort orders 3, 1 and 2, which gives 3, 5, 1.
    EXPECT_EQ(ids, (QList<int>{3, 5, 1}));
}

TEST(AuthSessionHolderTest, ActiveChannelsKeepStoredOrder)
{
    AuthSessionHolder session;
    // Sorting by id would put 3 before 7 and fail the checks below.
    session.setChannels({{7, QStringLiteral("Talabat"), QStringLiteral("talabat"), true},
                         {1, QStringLiteral("Normal"), QStringLiteral("normal"), false},
                         {3, QStringLiteral("Careem"), QStringLiteral("careem"), true}});
    const QList<ChannelEntity> active = session.activeChannels();
    // Must stop the test on a mismatch, because the indexing below needs two entries.
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0].id, 7);
    EXPECT_EQ(active[1].id, 3);
}

TEST(AuthSessionHolderTest, DiscountPermissionEitherKindAndClearEmptiesEverything)
{
    AuthSessionHolder session;
    EXPECT_FALSE(session.hasAnyPermission());
    session.setPermissions({Permissions::overridePrice});
    // The price override is held but does not count for hasAnyPermission(), while either discount
    // permission alone does.
    EXPECT_TRUE(session.hasPermission(Permissions::overridePrice));
    EXPECT_FALSE(session.hasAnyPermission());
    session.setPermissions({Permissions::discountsCustom});
    EXPECT_TRUE(session.hasAnyPermission());
    session.setPermissions({Permissions::discountsFromList});
    EXPECT_TRUE(session.hasAnyPermission());

    // Filled before clear(), so the empty results below cannot come from a holder that never had
    // data.
    session.setSession(LoginEntity{false, QStringLiteral("token"), {QStringLiteral("Lina")}, 4, QStringLiteral("Main")},
                       {4, QStringLiteral("Main")});
    session.setChannels({{1, QStringLiteral("Normal"), QStringLiteral("normal"), true}});
    session.setPaymentMethods({method(1, "Cash", 1, true)});
    session.setPrinters({PrinterEntity{QStringLiteral("127.0.0.1"), 9100, 80, 1, {1, 2}}});
    session.clear();
    EXPECT_FALSE(session.login());
    EXPECT_FALSE(session.branch());
    EXPECT_TRUE(session.permissions().isEmpty());
    EXPECT_TRUE(session.channels().isEmpty());
    EXPECT_TRUE(session.paymentMethods().isEmpty());
    EXPECT_TRUE(session.printers().isEmpty());
}

TEST(AuthSessionHolderTest, BranchAndCashierDisplayNames)
{
    struct Case
    {
        const char *selected;
        std::optional<QString> loginBranch;
        const char *branch;
    };
    // A selected name wins after trimming. A blank one falls back to the login's branch, also
    // trimmed, and with neither the result is empty.
    const Case cases[] = {
        {"Main", QStringLiteral("Login branch"), "Main"},
        {"  Main \t", QStringLiteral("Login branch"), "Main"},
        {"   ", QStringLiteral(" Login branch "), "Login branch"},
        {"", QStringLiteral("Login branch"), "Login branch"},
        {"", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected);
        AuthSessionHolder session;
        session.setSession(LoginEntity{false, QStringLiteral("token"), {QStringLiteral("Lina")}, 4, c.loginBranch},
                           {4, QString::fromUtf8(c.selected)});
        EXPECT_EQ(session.branchDisplayName(), QString::fromUtf8(c.branch));
        EXPECT_EQ(session.cashierDisplayName(), QStringLiteral("Lina"));
    }
    const AuthSessionHolder signedOut;
    EXPECT_EQ(signedOut.branchDisplayName(), QString());
    EXPECT_EQ(signedOut.cashierDisplayName(), QString());
}
