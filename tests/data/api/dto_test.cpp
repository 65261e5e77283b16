/*
 * Feeds literal JSON answers to the data readers and checks which values come out and which
 * answers are refused with DecodingException. The usual path is text to parsed tree, tree to data
 * object through fromJson, then through toEntity or a mapper to the entity that gets compared, so
 * one expectation often covers both the reading and the mapping. How forgiving a reader is differs
 * by type and even by field, and the cases pin down those differences. The last test goes the
 * other way and compares serialized request bodies byte for byte. The tests share no state, so
 * their order does not matter.
 */
#include "data/core/dto/active_branches_data.h"
#include "data/core/dto/base_api_response.h"
#include "data/core/dto/channels_data.h"
#include "data/core/dto/desktop_login_data.h"
#include "data/core/dto/desktop_login_request.h"
#include "data/core/dto/discounts_data.h"
#include "data/core/dto/payment_methods_data.h"
#include "data/core/dto/permissions_data.h"
#include "data/core/dto/printers_data.h"
#include "data/core/dto/register_device_data.h"
#include "data/core/dto/register_device_request.h"
#include "data/core/dto/system_configuration_data.h"
#include "data/models/auth_mapper.h"
#include "data/models/config_mapper.h"

#include <gtest/gtest.h>

namespace {

// Parses directly instead of going through JsonRead::parse, so the reader under test starts from a
// finished tree and malformed text plays no part in these cases.
Json parseDto(const char *text)
{
    return Json::parse(text);
}

// Answers that a reader must refuse as a whole.
template<typename Reader>
void expectDecodingFailures(Reader reader, std::initializer_list<const char *> answers)
{
    // EXPECT_THROW does not stop the test, so one accepted answer still lets the remaining ones
    // run, and the streamed literal shows which one it was.
    for (const char *answer : answers)
        EXPECT_THROW(reader(parseDto(answer)), DecodingException) << answer;
}

TEST(EnvelopeTest, ReadsTheFourKeysWithTheirTypeRules)
{
    // The extra "errors" key is there to show that a key the envelope does not read leaves the
    // other four undisturbed.
    const auto full = readEnvelope(parseDto(R"({"success":true,"message":"Done","data":{"a":1},"meta":{"page":2},"errors":[1]})"));
    EXPECT_TRUE(full.success);
    EXPECT_EQ(full.message, QStringLiteral("Done"));
    // ASSERT rather than EXPECT, because the next line dereferences the optional.
    ASSERT_TRUE(full.data);
    EXPECT_EQ((*full.data)["a"], 1);
    ASSERT_TRUE(full.meta);
    EXPECT_EQ((*full.meta)["page"], 2);

    // An array as data and a string as meta are dropped without an error, and a missing success
    // flag counts as false.
    const auto bare = readEnvelope(parseDto(R"({"data":[],"meta":"x"})"));
    EXPECT_FALSE(bare.success);
    EXPECT_FALSE(bare.message);
    EXPECT_FALSE(bare.data);
    EXPECT_FALSE(bare.meta);

    // Data that is null, text, a number or missing reads as none even beside a true success flag;
    // the refusal is left to requireData.
    for (const char *noData : {R"({"success":true,"data":null})", R"({"success":true,"data":"x"})",
                               R"({"success":true,"data":5})", R"({"success":null})"})
        EXPECT_FALSE(readEnvelope(parseDto(noData)).data) << noData;

    // Unlike data and meta, the success flag and the message are strict: 1 or "true" is no boolean
    // and an object is no message. The envelope itself must be an object too, so a bare list or
    // string fails.
    expectDecodingFailures(readEnvelope, {R"({"success":"true"})", R"({"success":1})", R"({"message":5})",
                                          R"({"message":{"en":"x"}})", "[]", R"("text")"});
}

TEST(EnvelopeTest, RequireDataRefusesUnsuccessfulOrEmptyEnvelopesWithTheirMessage)
{
    BaseApiResponse<int> response;
    response.success = true;
    response.data = 5;
    EXPECT_EQ(response.requireData(), 5);

    // The data is still 5 here, which proves that a false success flag alone is enough for a
    // refusal.
    response.success = false;
    response.message = QStringLiteral("Branch closed");
    try {
        response.requireData();
        // Reached only if requireData returned; FAIL is fatal and leaves the test at once, so the
        // second half would not run.
        FAIL() << "no failure";
    } catch (const RemoteApiException &error) {
        // Status 0 stands for a refusal found in the envelope rather than in an HTTP status. The
        // text of what() joins the status and the message with a colon.
        EXPECT_EQ(error.statusCode(), 0);
        EXPECT_EQ(error.message(), QStringLiteral("Branch closed"));
        EXPECT_STREQ(error.what(), "RemoteApiException 0: Branch closed");
    }

    // The opposite case: the flag is true but there is no data. With no message either, what()
    // ends after the status and has no trailing colon.
    BaseApiResponse<int> empty;
    empty.success = true;
    try {
        empty.requireData();
        FAIL() << "no failure";
    } catch (const RemoteApiException &error) {
        EXPECT_FALSE(error.message());
        EXPECT_STREQ(error.what(), "RemoteApiException 0");
    }
}

TEST(ChannelsDataTest, ReadsChannelsStrictly)
{
    // A missing list and a null list both mean no channels, not a failure.
    EXPECT_TRUE(ChannelsData::fromJson(parseDto("{}")).channels.isEmpty());
    EXPECT_TRUE(ChannelsData::fromJson(parseDto(R"({"channels":null})")).channels.isEmpty());

    // The second channel shows the defaults: a null id becomes 0, a null name becomes an empty
    // string, and the missing isActive becomes true. The tenant and the timestamps are read but do
    // not reach the entity.
    const ChannelsData data = ChannelsData::fromJson(parseDto(R"({"channels":[
        {"id":1,"tenantId":9,"name":"Normal","slug":"dine-in","isActive":false,"createdAt":"2024-01-01","updatedAt":null},
        {"id":null,"name":null,"slug":"talabat"}]})"));
    ASSERT_EQ(data.channels.size(), 2);
    EXPECT_EQ(data.channels[0].toEntity(), (ChannelEntity{1, QStringLiteral("Normal"), QStringLiteral("dine-in"), false}));
    EXPECT_EQ(data.channels[1].toEntity(), (ChannelEntity{0, QString(), QStringLiteral("talabat"), true}));

    // One bad element refuses the whole list, as the 2 after a good channel shows. Fields that the
    // entity does not carry, such as tenantId and createdAt, are type-checked all the same.
    expectDecodingFailures(ChannelsData::fromJson,
                           {R"({"channels":[{"id":1},2]})", R"({"channels":[{"id":"5"}]})",
                            R"({"channels":[{"tenantId":"t"}]})", R"({"channels":[{"isActive":"yes"}]})",
                            R"({"channels":[{"createdAt":5}]})", R"({"channels":[{"name":3}]})",
                            R"({"channels":{"id":1}})"});
}

TEST(PaymentMethodsDataTest, SkipsNonObjectsAndReadsNumbersLeniently)
{
    // Of the five elements, 7 and "card" are dropped and three remain, so later positions shift:
    // the object with id 3.9 ends up at index 1.
    const PaymentMethodsData data = PaymentMethodsData::fromJson(parseDto(R"({"paymentMethods":[
        {"id":"12","name":"Cash","sortOrder":"2"}, 7, "card",
        {"id":3.9,"name":"Card","sortOrder":null,"isActive":false},
        {"id":"abc"}]})"));
    ASSERT_EQ(data.paymentMethods.size(), 3);
    // Text "12" and "2" are parsed to numbers. In the next two methods 3.9 is truncated to 3, and
    // "abc" or a missing id gives 0 without losing the element.
    EXPECT_EQ(data.paymentMethods[0].toEntity(), (PaymentMethodEntity{12, QStringLiteral("Cash"), 2, true}));
    EXPECT_EQ(data.paymentMethods[1].toEntity(), (PaymentMethodEntity{3, QStringLiteral("Card"), 0, false}));
    EXPECT_EQ(data.paymentMethods[2].toEntity(), (PaymentMethodEntity{0, QString(), 0, true}));

    EXPECT_TRUE(PaymentMethodsData::fromJson(parseDto(R"({"paymentMethods":null})")).paymentMethods.isEmpty());
    // The leniency covers the numbers and the stray elements only: a numeric name, a 1 for
    // isActive, or text in place of the list still fails.
    expectDecodingFailures(PaymentMethodsData::fromJson,
                           {R"({"paymentMethods":[{"name":5}]})", R"({"paymentMethods":[{"isActive":1}]})",
                            R"({"paymentMethods":"cash"})"});
}

TEST(DiscountsDataTest, ReadsValuesAsDecimalsAndLocalizedTexts)
{
    // The whole number 12 has to arrive as the decimal 12.0. The second discount has a plain
    // string as its title, which gives empty titles instead of a failure.
    const DiscountsData data = DiscountsData::fromJson(parseDto(R"({"discounts":[
        {"id":4,"name":"Staff","type":"Percentage","value":12,
         "title":{"ar":"خصم الموظفين","en":"Staff"},"description":{"en":"For staff"}},
        {"id":5,"value":2.5,"title":"not an object"}]})"));
    ASSERT_EQ(data.discounts.size(), 2);
    const DiscountEntity staff = data.discounts[0].toEntity();
    EXPECT_EQ(staff.id, 4);
    EXPECT_EQ(staff.type, QStringLiteral("Percentage"));
    EXPECT_DOUBLE_EQ(staff.value, 12.0);
    EXPECT_EQ(staff.titleAr, QStringLiteral("خصم الموظفين"));
    EXPECT_EQ(staff.titleEn, QStringLiteral("Staff"));
    // A language missing from the text stays empty here; the English description is not copied
    // into the Arabic field.
    EXPECT_EQ(staff.descriptionAr, QString());
    EXPECT_EQ(staff.descriptionEn, QStringLiteral("For staff"));
    const DiscountEntity bare = data.discounts[1].toEntity();
    EXPECT_DOUBLE_EQ(bare.value, 2.5);
    EXPECT_EQ(bare.name, QString());
    EXPECT_EQ(bare.titleEn, QString());

    // The value must be a JSON number, so "12" is refused although a payment method id accepts
    // such text. Inside a title object the texts are strict as well.
    expectDecodingFailures(DiscountsData::fromJson,
                           {R"({"discounts":[{"value":"12"}]})", R"({"discounts":[1]})",
                            R"({"discounts":[{"title":{"en":7}}]})", R"({"discounts":[{"type":true}]})"});
}

TEST(PrintersDataTest, AppliesDefaultsAndLenientCategoryIds)
{
    // Four elements, of which the string is skipped, so three printers remain. The second holds
    // nulls and zeros, the third nothing at all, and both must end up with the same entity.
    const PrintersData data = PrintersData::fromJson(parseDto(R"({"printers":[
        {"id":"3","name":"Grill","ipAddress":"10.0.0.7","port":9101,"paperWidth":58,"copies":2,"isDefault":true,
         "categoryIds":["4",5.7,"x",null]},
        "skip me",
        {"id":4,"name":null,"ipAddress":null,"paperWidth":0,"copies":0,"isDefault":null,"categoryIds":"1,2"},
        {}]})"));
    ASSERT_EQ(data.printers.size(), 3);
    EXPECT_EQ(data.printers[0].id, 3);
    EXPECT_TRUE(data.printers[0].isDefault);
    // Category ids are converted one by one: "4" gives 4, 5.7 gives 5, and "x" and null give 0.
    // Unreadable entries keep their place as 0 instead of being removed, so the list stays four
    // long.
    EXPECT_EQ(data.printers[0].toEntity(),
              (PrinterEntity{QStringLiteral("10.0.0.7"), 9101, 58, 2, QList<int>{4, 5, 0, 0}}));
    // A paper width or copy count of 0 is treated like a missing one and replaced by 80 and 1. A
    // missing port stays none, so the consumer can tell that it was not given. The text "1,2" is
    // not a list and yields no categories.
    EXPECT_EQ(data.printers[1].toEntity(), (PrinterEntity{QString(), std::nullopt, 80, 1, {}}));
    EXPECT_FALSE(data.printers[1].isDefault);
    EXPECT_EQ(data.printers[2].toEntity(), (PrinterEntity{QString(), std::nullopt, 80, 1, {}}));

    EXPECT_TRUE(PrintersData::fromJson(parseDto(R"({"printers":null})")).printers.isEmpty());
    EXPECT_TRUE(PrintersData::fromJson(parseDto("{}")).printers.isEmpty());
    // The port is strict although the id of the same printer may be text, so "9100" refuses the
    // whole answer.
    expectDecodingFailures(PrintersData::fromJson,
                           {R"({"printers":{"id":1}})", R"({"printers":[{"ipAddress":10}]})",
                            R"({"printers":[{"port":"9100"}]})"});
}

TEST(SystemConfigurationDataTest, ReadsUpdateStrictlyFromDataOrMeta)
{
    // An answer without an update, or with a null one, gives a default update rather than an
    // error, so callers need no separate check for its presence.
    const SystemConfigurationData empty = SystemConfigurationData::fromJson(parseDto(R"({"other":1})"));
    EXPECT_EQ(empty.update, UpdateConfigurationData{});
    EXPECT_EQ(SystemConfigurationData::fromJson(parseDto(R"({"update":null})")).update, UpdateConfigurationData{});

    // The meta block has the same shape as data, with the update under its own key.
    const SystemConfigurationData fromMeta = SystemConfigurationData::fromMeta(parseDto(R"({"update":{"forceUpdate":true}})"));
    EXPECT_TRUE(fromMeta.update.forceUpdate);

    const SystemConfigurationData full = SystemConfigurationData::fromJson(parseDto(R"({"update":{
        "platform":"windows","forceUpdate":false,"updateAvailable":true,"minimumVersion":"1.0.0",
        "latestVersion":"1.5.0","currentVersion":"1.4.2","downloadUrl":"https://dl.example.test/pos.exe"}})"));
    // Platform and minimumVersion do not reach the entity. The literal below lists the latest
    // version before the current one, and both are strings, so swapping them would still compile.
    const ConfigModel model = ConfigMapper::fromConfigurationData(full);
    EXPECT_EQ(model.toEntity(), (ConfigEntity{false, true, QStringLiteral("1.5.0"), QStringLiteral("1.4.2"),
                                              QStringLiteral("https://dl.example.test/pos.exe")}));

    // A null update is accepted above, but an empty list in its place is a wrong type and fails.
    expectDecodingFailures(SystemConfigurationData::fromJson,
                           {R"({"update":{"forceUpdate":"true"}})", R"({"update":{"latestVersion":3}})",
                            R"({"update":{"platform":1}})", R"({"update":[]})"});
}

TEST(SystemConfigurationDataTest, WritesTheTableOrderAndLeavesOutAbsentOptionals)
{
    // Plain strings and flags are written even when empty or false, while the unset platform and
    // minimum version are left out entirely instead of being written as null. The comparison is on
    // bytes, so key order counts too.
    UpdateConfigurationData update;
    update.latestVersion = QStringLiteral("2.0.0");
    EXPECT_EQ(JsonRead::serialize(SystemConfigurationData{update}.toJson()),
              QByteArray(R"({"update":{"forceUpdate":false,"updateAvailable":false,"latestVersion":"2.0.0","currentVersion":"","downloadUrl":""}})"));
    // Once set, the two optionals appear at their fixed places, not at the end: platform comes
    // first and minimumVersion stands just before latestVersion.
    update.platform = QStringLiteral("windows");
    update.minimumVersion = QStringLiteral("1.0");
    EXPECT_EQ(JsonRead::serialize(update.toJson()),
              QByteArray(R"({"platform":"windows","forceUpdate":false,"updateAvailable":false,"minimumVersion":"1.0","latestVersion":"2.0.0","currentVersion":"","downloadUrl":""})"));
}

TEST(DesktopLoginDataTest, ReadsDefaultsAndRefusesWrongTypes)
{
    // An empty object is a valid answer. The token type falls back to "Bearer", while the branch
    // stays none so that it cannot be mistaken for branch 0.
    const DesktopLoginData minimal = DesktopLoginData::fromJson(parseDto("{}"));
    EXPECT_FALSE(minimal.requiresDeviceRegistration);
    EXPECT_EQ(minimal.accessToken, QString());
    EXPECT_EQ(minimal.tokenType, QStringLiteral("Bearer"));
    EXPECT_EQ(minimal.user.name, QString());
    EXPECT_FALSE(minimal.branchId);
    EXPECT_FALSE(minimal.branchName);

    const DesktopLoginData full = DesktopLoginData::fromJson(parseDto(R"({
        "requiresDeviceRegistration":true,"accessToken":"tok","refreshToken":"r","tokenType":"JWT","expiresAt":"2030",
        "user":{"id":5,"name":"Lina","username":"lina","email":"l@x.test","role":"cashier","roles":[1,"x"],"isActive":true},
        "branchId":7,"branchName":"Downtown","update":{"forceUpdate":false}})"));
    EXPECT_TRUE(full.requiresDeviceRegistration);
    EXPECT_EQ(full.tokenType, QStringLiteral("JWT"));
    // Role entries are turned into text, so the number 1 becomes "1" instead of being refused.
    EXPECT_EQ(full.user.roles, (QStringList{QStringLiteral("1"), QStringLiteral("x")}));
    EXPECT_EQ(full.branchId, 7);

    // The entity has a further member for the company code, left at its default here because the
    // answer does not contain it; the repository supplies it.
    const LoginEntity entity = AuthMapper::fromDesktopLoginData(full).toEntity();
    EXPECT_EQ(entity, (LoginEntity{true, QStringLiteral("tok"), AuthUserEntity{QStringLiteral("Lina")}, 7,
                                   QStringLiteral("Downtown")}));

    // A wrong type deep inside the user or the update refuses the entire login. The user id is
    // strict here, so "5" fails.
    expectDecodingFailures(DesktopLoginData::fromJson,
                           {R"({"branchId":"7"})", R"({"accessToken":5})", R"({"user":"lina"})",
                            R"({"user":{"id":"5"}})", R"({"user":{"email":1}})", R"({"user":{"isActive":"y"}})",
                            R"({"user":{"roles":"admin"}})", R"({"update":{"forceUpdate":"yes"}})",
                            R"({"update":"none"})", R"({"requiresDeviceRegistration":1})"});
}

TEST(AuthMapperTest, RolesComeFromTheListElseFromTheSingleRole)
{
    // Only the user is filled in; the rest of the login keeps its defaults, so the result depends
    // on the two role fields alone.
    const auto rolesOf = [](const char *user) {
        DesktopLoginData data;
        data.user = AuthUserData::fromJson(parseDto(user));
        return AuthMapper::fromDesktopLoginData(data).user.roles;
    };
    // An empty list counts as absent and gives way to the single role, but a filled list wins and
    // the single role is not added to it. An empty single role gives no roles, not a list with one
    // empty name.
    EXPECT_EQ(rolesOf(R"({"roles":[],"role":"cashier"})"), QStringList{QStringLiteral("cashier")});
    EXPECT_EQ(rolesOf(R"({"roles":["a"],"role":"cashier"})"), QStringList{QStringLiteral("a")});
    EXPECT_EQ(rolesOf(R"({"role":""})"), QStringList{});
    EXPECT_EQ(rolesOf("{}"), QStringList{});
}

TEST(AuthDataTest, PermissionsBranchesAndRegistration)
{
    // The entries are taken in their text form, so 3 and true become "3" and "true". Only a wrong
    // type for the list itself is refused.
    EXPECT_EQ(PermissionsData::fromJson(parseDto(R"({"permissions":["sales.override_price",3,true]})")).permissions,
              (QStringList{QStringLiteral("sales.override_price"), QStringLiteral("3"), QStringLiteral("true")}));
    EXPECT_TRUE(PermissionsData::fromJson(parseDto(R"({"permissions":null})")).permissions.isEmpty());
    expectDecodingFailures(PermissionsData::fromJson, {R"({"permissions":"all"})"});

    // An empty object still counts as a branch, with id 0 and an empty name, whereas a bare number
    // in the list fails the whole answer.
    const ActiveBranchesData branches = ActiveBranchesData::fromJson(parseDto(R"({"branches":[{"id":2,"name":"Mall"},{}]})"));
    ASSERT_EQ(branches.branches.size(), 2);
    EXPECT_EQ(AuthMapper::fromAuthBranchData(branches.branches[0]).toEntity(), (AuthBranchEntity{2, QStringLiteral("Mall")}));
    EXPECT_EQ(AuthMapper::fromAuthBranchData(branches.branches[1]).toEntity(), (AuthBranchEntity{0, QString()}));
    EXPECT_TRUE(ActiveBranchesData::fromJson(parseDto("{}")).branches.isEmpty());
    expectDecodingFailures(ActiveBranchesData::fromJson,
                           {R"({"branches":[1]})", R"({"branches":[{"id":"2"}]})", R"({"branches":{}})"});

    // Null and a missing flag both read as false. The refusals below show that 0 is not accepted
    // as another way to write false.
    const RegisterDeviceData registered = RegisterDeviceData::fromJson(parseDto(R"({"registered":true,"requiresBranch":null})"));
    EXPECT_TRUE(registered.registered);
    EXPECT_FALSE(registered.requiresBranch);
    EXPECT_FALSE(registered.requiresDeviceName);
    expectDecodingFailures(RegisterDeviceData::fromJson, {R"({"registered":"yes"})", R"({"requiresDeviceName":0})"});
}

TEST(RequestBodiesTest, KeysInWireOrder)
{
    // The spaces around the password must survive, since they may be part of it. Both bodies are
    // compared as bytes, which fixes the key order as well as the values.
    EXPECT_EQ(JsonRead::serialize(DesktopLoginRequest{QStringLiteral("ACME"), QStringLiteral("lina"), QStringLiteral(" pw ")}.toJson()),
              QByteArray(R"({"companyCode":"ACME","username":"lina","password":" pw "})"));
    EXPECT_EQ(JsonRead::serialize(RegisterDeviceRequest{QStringLiteral("Till 1"), 4}.toJson()),
              QByteArray(R"({"deviceName":"Till 1","branchId":4})"));
}

} // namespace
