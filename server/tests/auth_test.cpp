/*
 * Tests sign-in, tokens, permissions, device registration and the lookup lists through the
 * server's HTTP interface. Each test starts its own TestServer, so no token, device or option
 * carries over to another test. The expected names, branches and permissions come from the seeded
 * demo company, so a change in the seed data shows up here. The usual path is to sign in, let the
 * test server send the token with later requests, and then check status and JSON body.
 */
#include "support/test_server.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vds;
using namespace vds::test;

namespace {

// Takes any text, blank included. Bodies with a missing field or a wrong type are written out in
// the tests instead.
Json loginBody(const char *company, const char *user, const char *password)
{
    return Json{{"companyCode", company}, {"username", user}, {"password", password}};
}

}  // namespace

// Runs three servers, one for each update mode: the default without an update, "required" and
// "optional". No sign-in comes before the configuration requests.
TEST(ServerAuth, ConfigurationNeedsNoTokenAndCarriesTheUpdate)
{
    TestServer none;
    const Reply plain = none.get(QStringLiteral("/system/configuration"));
    ASSERT_EQ(plain.status, 200);
    EXPECT_TRUE(plain.json["success"].get<bool>());
    EXPECT_FALSE(plain.data()["update"]["forceUpdate"].get<bool>());
    EXPECT_FALSE(plain.data()["update"]["updateAvailable"].get<bool>());
    // Here the update block is in "data" already, so this answer does not repeat it in "meta".
    EXPECT_FALSE(plain.json.contains("meta"));

    TestServer required([](ServerOptions &o) {
        o.updateMode = QStringLiteral("required");
        o.updateVersion = QStringLiteral("2.1.0");
    });
    const Reply config = required.get(QStringLiteral("/system/configuration"));
    EXPECT_TRUE(config.data()["update"]["forceUpdate"].get<bool>());
    EXPECT_EQ(config.data()["update"]["latestVersion"], "2.1.0");
    EXPECT_EQ(config.data()["update"]["currentVersion"], "1.0.0");
    EXPECT_FALSE(config.data()["update"]["downloadUrl"].get<std::string>().empty());
    // Every other successful answer carries it in "meta" too, where the client looks for it.
    const Reply login = required.post(QStringLiteral("/auth/login/desktop"), loginBody("DEMO", "manager", "demo1234"));
    EXPECT_TRUE(login.json["meta"]["update"]["forceUpdate"].get<bool>());
    // A client already on the latest version hears nothing.
    const Reply current = required.get(QStringLiteral("/system/configuration"), {{"App-Version", "2.1.0"}});
    // The App-Version header equals the configured latest version, so nothing is offered even
    // though the mode is "required".
    EXPECT_FALSE(current.data()["update"]["updateAvailable"].get<bool>());

    // An optional update is announced but not forced, while the required one above sets
    // forceUpdate.
    TestServer optional([](ServerOptions &o) { o.updateMode = QStringLiteral("optional"); });
    const Reply offer = optional.get(QStringLiteral("/system/configuration"));
    EXPECT_FALSE(offer.data()["update"]["forceUpdate"].get<bool>());
    EXPECT_TRUE(offer.data()["update"]["updateAvailable"].get<bool>());
}

TEST(ServerAuth, LoginAnswersTokensAndRefusesWrongCredentials)
{
    TestServer server;
    // "demo" and "Manager" differ in case from the seeded "DEMO" and "manager" and must still
    // match, as both columns ignore case.
    const Reply good = server.post(QStringLiteral("/auth/login/desktop"), loginBody("demo", "Manager", "demo1234"),
                                   {{"Fingerprint", "unknown-terminal"}});
    ASSERT_EQ(good.status, 200) << good.raw.toStdString();
    const Json &data = good.data();
    EXPECT_TRUE(data["requiresDeviceRegistration"].get<bool>());
    EXPECT_EQ(data["accessToken"].get<std::string>().size(), 64u);
    EXPECT_EQ(data["tokenType"], "Bearer");
    EXPECT_EQ(data["user"]["name"], "Maya Manager");
    EXPECT_EQ(data["user"]["roles"], Json::array({"manager"}));
    // The terminal is not registered, so there is no branch to report yet.
    EXPECT_FALSE(data.contains("branchId"));

    struct Case {
        const char *name;
        Json body;
        int status;
    };
    // Well-formed but wrong credentials give 401, whichever part is wrong. A blank, missing or
    // wrongly typed field gives 422, and the number 1234 is not turned into text.
    const Case cases[] = {
        {"wrong password", loginBody("DEMO", "manager", "demo12345"), 401},
        {"unknown user", loginBody("DEMO", "nobody", "demo1234"), 401},
        {"unknown company", loginBody("NOPE", "manager", "demo1234"), 401},
        {"blank password", loginBody("DEMO", "manager", ""), 422},
        {"missing user", Json{{"companyCode", "DEMO"}, {"password", "demo1234"}}, 422},
        {"number as password", Json{{"companyCode", "DEMO"}, {"username", "manager"}, {"password", 1234}}, 422},
    };
    for (const Case &c : cases) {
        const Reply reply = server.post(QStringLiteral("/auth/login/desktop"), c.body);
        EXPECT_EQ(reply.status, c.status) << c.name;
        EXPECT_FALSE(reply.json["success"].get<bool>()) << c.name;
        EXPECT_FALSE(reply.message().empty()) << c.name;
    }
}

// Signs in first, so that a token has been issued and could be found, then searches the raw
// database bytes for the password and the token.
TEST(ServerAuth, PasswordsAndTokensAreStoredOnlyAsHashes)
{
    TestServer server;
    const QString token = server.signIn();
    QFile file(server.server().database().path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    // Fresh rows may still be only in the write-ahead log, so a search of the main file alone
    // could pass without having seen them. The log may also be absent, and then the main file is
    // enough.
    QFile wal(server.server().database().path() + QStringLiteral("-wal"));
    if (wal.open(QIODevice::ReadOnly)) {
        content += wal.readAll();
    }
    EXPECT_FALSE(content.contains("demo1234"));
    EXPECT_FALSE(content.contains(token.toLatin1()));
}

// Each endpoint is called once without a token and once with one that was never issued.
TEST(ServerAuth, EveryEndpointButConfigurationAndLoginNeedsAValidToken)
{
    TestServer server;
    const struct {
        const char *method;
        const char *path;
    } endpoints[] = {
        {"POST", "/auth/logout"}, {"GET", "/permissions"}, {"GET", "/branches/active"},
        {"POST", "/auth/devices/register"}, {"POST", "/sync/catalog"}, {"POST", "/sync/favorites"},
        {"GET", "/channels"}, {"GET", "/discounts"}, {"GET", "/payment-methods"}, {"GET", "/printers"},
        {"POST", "/orders/bulk"}, {"GET", "/orders/history?page=1&per_page=15"}, {"GET", "/orders/1/refundable-items"},
        {"POST", "/orders/1/refunds"}, {"GET", "/call-center/realtime"}, {"GET", "/call-center-orders/incoming"},
        {"GET", "/call-center-orders/cc-7001"}, {"POST", "/call-center-orders/cc-7001/accept"},
        {"POST", "/call-center-orders/cc-7001/reject"}, {"POST", "/broadcasting/auth"},
    };
    for (const auto &endpoint : endpoints) {
        // Many of these calls would fail for other reasons too, such as the empty object as body
        // or an order that does not exist. Getting 401 shows that the token is checked before
        // those.
        const Reply none = server.send(endpoint.method, QString::fromLatin1(endpoint.path), "{}", {});
        EXPECT_EQ(none.status, 401) << endpoint.path;
        EXPECT_EQ(none.message(), "Unauthenticated.") << endpoint.path;
        const Reply forged = server.send(endpoint.method, QString::fromLatin1(endpoint.path), "{}",
                                         {{"Authorization", "Bearer 0123456789abcdef"}});
        EXPECT_EQ(forged.status, 401) << endpoint.path;
    }
}

TEST(ServerAuth, LogoutRevokesTheToken)
{
    TestServer server;
    server.signIn();
    // Proves that the token worked, so the 401 at the end can only come from the logout.
    ASSERT_EQ(server.get(QStringLiteral("/permissions")).status, 200);
    const Reply logout = server.post(QStringLiteral("/auth/logout"), QByteArray());
    EXPECT_EQ(logout.status, 200);
    EXPECT_TRUE(logout.json["success"].get<bool>());
    EXPECT_EQ(server.get(QStringLiteral("/permissions")).status, 401);
}

TEST(ServerAuth, PermissionsAreThoseOfTheUser)
{
    TestServer server;
    server.signIn(QStringLiteral("manager"));
    const Json manager = server.get(QStringLiteral("/permissions")).data()["permissions"];
    // Looks up single entries, so the order of the manager's permissions does not matter.
    EXPECT_NE(std::find(manager.begin(), manager.end(), "sales.override_price"), manager.end());
    EXPECT_NE(std::find(manager.begin(), manager.end(), "sales.discounts.apply_custom"), manager.end());
    server.signIn(QStringLiteral("cashier"), QStringLiteral("fp-cashier"));
    const Json cashier = server.get(QStringLiteral("/permissions")).data()["permissions"];
    // Compares the whole array, so one permission too many fails as well.
    EXPECT_EQ(cashier, Json::array({"sales.discounts.apply_from_list"}));
}

// Walks one terminal through registration, from the refused attempts to the accepted one, and then
// signs in again from the same and from another fingerprint.
TEST(ServerAuth, DeviceRegistrationIsBoundToTheFingerprint)
{
    TestServer server;
    const Reply login = server.post(QStringLiteral("/auth/login/desktop"), loginBody("DEMO", "manager", "demo1234"),
                                    {{"Fingerprint", "till-A"}});
    // The token is set by hand and the fingerprint is left out on purpose, because the first
    // registration attempt below must go without it.
    server.setToken(fromStd(login.data()["accessToken"].get<std::string>()));

    const Reply branches = server.get(QStringLiteral("/branches/active"));
    ASSERT_EQ(branches.status, 200);
    // Branch 3 is seeded as inactive and must not be listed.
    EXPECT_EQ(branches.data()["branches"],
              Json::parse(R"([{"id":1,"name":"Downtown"},{"id":2,"name":"Airport"}])"));

    EXPECT_EQ(server.post(QStringLiteral("/auth/devices/register"), Json{{"deviceName", "Till"}, {"branchId", 2}}).status,
              422)
        << "no Fingerprint header";
    server.setFingerprint(QStringLiteral("till-A"));
    // A name of two spaces counts as blank. The answer names what is still needed in its data,
    // unlike the 422 for a malformed request.
    const Reply noName = server.post(QStringLiteral("/auth/devices/register"), Json{{"deviceName", "  "}, {"branchId", 2}});
    EXPECT_TRUE(noName.data()["requiresDeviceName"].get<bool>());
    EXPECT_FALSE(noName.data()["registered"].get<bool>());
    // Branch 3 exists but is closed, so the client is asked to choose a branch again.
    const Reply closed = server.post(QStringLiteral("/auth/devices/register"), Json{{"deviceName", "Till"}, {"branchId", 3}});
    EXPECT_TRUE(closed.data()["requiresBranch"].get<bool>());
    // The text "2" is not accepted for the number 2.
    const Reply wrongType = server.post(QStringLiteral("/auth/devices/register"), Json{{"deviceName", "Till"}, {"branchId", "2"}});
    EXPECT_EQ(wrongType.status, 422);

    const Reply done = server.post(QStringLiteral("/auth/devices/register"), Json{{"deviceName", "Till"}, {"branchId", 2}});
    EXPECT_TRUE(done.data()["registered"].get<bool>());
    EXPECT_FALSE(done.data()["requiresBranch"].get<bool>());

    // The manager registered the terminal, yet the cashier benefits: the registration belongs to
    // the device, not to the user. The cashier's own branch is 1, but the answer carries the
    // device's branch 2.
    const Reply again = server.post(QStringLiteral("/auth/login/desktop"), loginBody("DEMO", "cashier", "demo1234"),
                                    {{"Fingerprint", "till-A"}});
    EXPECT_FALSE(again.data()["requiresDeviceRegistration"].get<bool>());
    EXPECT_EQ(again.data()["branchId"], 2);
    EXPECT_EQ(again.data()["branchName"], "Airport");
    // Same user, other fingerprint: this terminal still has to be registered.
    const Reply other = server.post(QStringLiteral("/auth/login/desktop"), loginBody("DEMO", "cashier", "demo1234"),
                                    {{"Fingerprint", "till-B"}});
    EXPECT_TRUE(other.data()["requiresDeviceRegistration"].get<bool>());
}

// Checks names, types and sample values of the JSON fields in the four lists.
TEST(ServerAuth, LookupListsHaveTheirWireShapes)
{
    TestServer server;
    server.signIn();
    const Json channels = server.get(QStringLiteral("/channels")).data()["channels"];
    ASSERT_EQ(channels.size(), 3u);
    EXPECT_EQ(channels[0]["slug"], "normal");
    EXPECT_TRUE(channels[0]["tenantId"].is_number_integer());
    EXPECT_TRUE(channels[0]["createdAt"].is_string());

    const Json discounts = server.get(QStringLiteral("/discounts")).data()["discounts"];
    ASSERT_FALSE(discounts.empty());
    EXPECT_EQ(discounts[0]["type"], "percentage");
    EXPECT_TRUE(discounts[0]["value"].is_number());
    EXPECT_FALSE(discounts[0]["title"]["ar"].get<std::string>().empty());

    const Json methods = server.get(QStringLiteral("/payment-methods")).data()["paymentMethods"];
    ASSERT_EQ(methods.size(), 4u);
    EXPECT_EQ(methods[0]["name"], "Cash");
    // The inactive voucher method is listed with its flag, whereas inactive branches are left out
    // of their list.
    EXPECT_FALSE(methods[3]["isActive"].get<bool>());

    const Json printers = server.get(QStringLiteral("/printers")).data()["printers"];
    ASSERT_EQ(printers.size(), 2u);
    EXPECT_EQ(printers[0]["ipAddress"], "127.0.0.1");
    EXPECT_EQ(printers[0]["port"], 9100);
    // The kitchen prints food and desserts, with their subcategories.
    const Json kitchen = printers[0]["categoryIds"];
    for (int category : {2, 21, 24, 3, 32}) {
        EXPECT_NE(std::find(kitchen.begin(), kitchen.end(), category), kitchen.end()) << category;
    }
    // Category 11 belongs to neither group, so it must not reach the kitchen printer.
    EXPECT_EQ(std::find(kitchen.begin(), kitchen.end(), 11), kitchen.end());
}
