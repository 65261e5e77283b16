/*
 * Checks how update announcements are found in JSON answers, read into AppUpdateInfo and turned
 * into the state that AppUpdateController holds, and which addresses UrlLauncherHelper agrees to
 * open. The handler extracts and reads an announcement from an answer or from the configuration
 * and passes it to the controller. The controller holds either an optional or a required update
 * and emits changed when that state moves, so the tests count signals as well as reading the
 * state. The launcher tests replace the opener shared through static functions, so nothing is
 * really opened, and they have to reset it afterwards.
 */
#include "core/app_update/app_update_controller.h"
#include "data/core/api/app_update_handler.h"
#include "core/utils/url_launcher_helper.h"
#include "data/core/dto/json_readers.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

Json parseUpdate(const char *text)
{
    return Json::parse(text);
}

// The current version is the same in each result, so announcements built here differ just in their
// two flags, latest version and download address.
AppUpdateInfo info(bool force, bool available, const char *latest, const char *url)
{
    return {force, available, QString::fromLatin1(latest), QStringLiteral("1.4.2"), QString::fromLatin1(url)};
}

TEST(AppUpdateHandlerTest, FindsTheUpdateObjectInOrder)
{
    // The top level is searched first, then meta, then data. A candidate that is not an object is
    // passed over: the string "x" in the second case leads on to meta, and the empty array in the
    // fourth leads on to data. A data value that is itself an array is not searched, so the last
    // case finds nothing.
    const std::pair<const char *, const char *> cases[] = {
        {R"({"update":{"latestVersion":"top"},"meta":{"update":{"latestVersion":"meta"}},"data":{"update":{"latestVersion":"data"}}})", "top"},
        {R"({"update":"x","meta":{"update":{"latestVersion":"meta"}},"data":{"update":{"latestVersion":"data"}}})", "meta"},
        {R"({"meta":{"page":1},"data":{"update":{"latestVersion":"data"}}})", "data"},
        {R"({"meta":{"update":[]},"data":{"update":{"latestVersion":"data"}}})", "data"},
        {R"({"meta":[],"data":{"update":null}})", nullptr},
        {R"({"data":[{"update":{}}]})", nullptr},
    };
    for (const auto &[json, expected] : cases) {
        const Json body = parseUpdate(json);
        const Json *update = AppUpdateHandler::extractUpdateJson(body);
        if (!expected) {
            EXPECT_EQ(update, nullptr) << json;
        } else {
            // Ends the test here on a null result, which the next line would otherwise
            // dereference.
            ASSERT_NE(update, nullptr) << json;
            EXPECT_EQ(JsonRead::textForm((*update)["latestVersion"]), QString::fromLatin1(expected));
        }
    }
}

TEST(AppUpdateInfoTest, ReadsEitherKeyLoosely)
{
    // The snake_case keys are enough on their own. The flag's text is matched without regard to
    // case, and the number 3 is accepted as a version and read as "3".
    const AppUpdateInfo snake = AppUpdateHandler::readInfo(parseUpdate(R"({"force_update":"TRUE","latest_version":3})"));
    EXPECT_TRUE(snake.forceUpdate);
    EXPECT_EQ(snake.latestVersion, QStringLiteral("3"));

    // Non-zero numbers count as true, and so do the texts "1" and "true" in any case, but "yes"
    // does not. The camelCase key is read first: a plain false there is an answer and hides the
    // snake_case key, whereas null or an array is no answer and lets the second key decide.
    const std::pair<const char *, bool> flags[] = {
        {R"({"updateAvailable":1})", true},
        {R"({"updateAvailable":0.5})", true},
        {R"({"updateAvailable":0})", false},
        {R"({"updateAvailable":"yes"})", false},
        {R"({"updateAvailable":"1"})", true},
        {R"({"updateAvailable":"True"})", true},
        {R"({"updateAvailable":false,"update_available":true})", false},
        {R"({"updateAvailable":null,"update_available":true})", true},
        {R"({"updateAvailable":[true],"update_available":"true"})", true},
        {R"({"updateAvailable":{}})", false},
        {"{}", false},
    };
    for (const auto &[json, expected] : flags)
        EXPECT_EQ(AppUpdateHandler::readInfo(parseUpdate(json)).updateAvailable, expected) << json;

    // Texts follow the same fallback: the null latestVersion gives way to "2.0" from the second
    // key. The number 1.5 becomes the text "1.5".
    const AppUpdateInfo texts = AppUpdateHandler::readInfo(parseUpdate(
        R"({"latestVersion":null,"latest_version":"2.0","currentVersion":1.5,"downloadUrl":"","download_url":"https://x.test"})"));
    EXPECT_EQ(texts.latestVersion, QStringLiteral("2.0"));
    EXPECT_EQ(texts.currentVersion, QStringLiteral("1.5"));
    EXPECT_EQ(texts.downloadUrl, QString());
    EXPECT_EQ(AppUpdateHandler::readInfo(parseUpdate("{}")), AppUpdateInfo{});
}

TEST(AppUpdateControllerTest, RequiredWinsAndStays)
{
    AppUpdateController controller;
    QSignalSpy changes(&controller, &AppUpdateController::changed);

    controller.handle(info(false, true, "1.5.0", "https://dl.test/1.5"));
    ASSERT_TRUE(controller.optionalUpdate());
    EXPECT_EQ(changes.count(), 1);

    // The force flag is enough although updateAvailable is false. The required update takes the
    // place of the optional one in a single step, so the count goes from 1 to 2 and not to 3.
    controller.handle(info(true, false, "2.0.0", "https://dl.test/2.0"));
    ASSERT_TRUE(controller.requiredUpdate());
    EXPECT_FALSE(controller.optionalUpdate());
    EXPECT_EQ(changes.count(), 2);

    // An optional one, an empty answer or the same required one change nothing.
    controller.handle(info(false, true, "2.1.0", "https://dl.test/2.1"));
    controller.handle(AppUpdateInfo{});
    // The updateAvailable flag differs from the stored announcement, but version and address are
    // equal, so this still counts as the same one.
    controller.handle(info(true, true, "2.0.0", "https://dl.test/2.0"));
    // Dismissing applies to an optional update and leaves a required one in place.
    controller.dismissOptionalUpdate();
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(controller.requiredUpdate()->latestVersion, QStringLiteral("2.0.0"));

    // A different download address is a new announcement.
    controller.handle(info(true, false, "2.0.0", "https://mirror.test/2.0"));
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(controller.requiredUpdate()->downloadUrl, QStringLiteral("https://mirror.test/2.0"));
}

TEST(AppUpdateControllerTest, DismissedOptionalReturnsWithTheNextAnnouncement)
{
    AppUpdateController controller;
    QSignalSpy changes(&controller, &AppUpdateController::changed);
    const AppUpdateInfo optional = info(false, true, "1.5.0", "https://dl.test/1.5");

    controller.handle(optional);
    // A repeat of the announcement already held is dropped without a signal.
    controller.handle(optional);
    EXPECT_EQ(changes.count(), 1);

    controller.dismissOptionalUpdate();
    EXPECT_FALSE(controller.optionalUpdate());
    EXPECT_EQ(changes.count(), 2);
    // With nothing left to dismiss, a second call stays silent.
    controller.dismissOptionalUpdate();
    EXPECT_EQ(changes.count(), 2);

    // Dismissing does not remember the version, so the very same announcement is shown again. A
    // caller that polls will bring the update back after each dismissal.
    controller.handle(optional);
    EXPECT_TRUE(controller.optionalUpdate());
    EXPECT_EQ(changes.count(), 3);

    // Nothing announced: nothing cleared.
    controller.handle(info(false, false, "1.5.0", "https://dl.test/1.5"));
    EXPECT_TRUE(controller.optionalUpdate());
}

TEST(AppUpdateHandlerTest, ConfigurationAndAnswerOfTheSameAnnouncementCountOnce)
{
    AppUpdateController controller;
    AppUpdateHandler handler(controller);
    QSignalSpy changes(&controller, &AppUpdateController::changed);

    handler.processResponseJson(parseUpdate(R"({"success":true,"data":{"update":{"updateAvailable":true,"latestVersion":"1.5.0","currentVersion":"1.4.2","downloadUrl":"https://dl.test/1.5"}}})"));
    // Version and address match the answer above, while the current version is 1.4.0 instead of
    // 1.4.2. That field does not make an announcement new, so no signal follows and the first one,
    // with 1.4.2, stays stored.
    handler.processFromConfig(ConfigEntity{false, true, QStringLiteral("1.5.0"), QStringLiteral("1.4.0"),
                                           QStringLiteral("https://dl.test/1.5")});
    EXPECT_EQ(changes.count(), 1);
    // An answer without an update object leaves the stored announcement alone.
    handler.processResponseJson(parseUpdate(R"({"success":true,"data":{}})"));
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(controller.optionalUpdate());
    EXPECT_EQ(controller.optionalUpdate()->currentVersion, QStringLiteral("1.4.2"));
}

// Records the addresses that reach the opener and reports each as opened. The opener is set
// through a static function and captures this fixture, so TearDown has to replace it; otherwise it
// would outlive the object it points to.
class UrlLauncherHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UrlLauncherHelper::setOpener([this](const QUrl &url) {
            opened.append(url);
            return true;
        });
    }
    void TearDown() override { UrlLauncherHelper::setOpener({}); }

    QList<QUrl> opened;
};

TEST_F(UrlLauncherHelperTest, DownloadAddressesMustBeWebAddresses)
{
    // Schemes other than http and https are refused, and so are web addresses without a host, such
    // as one with three slashes before its path.
    for (const char *refused : {"file:///C:/Windows/System32/cmd.exe", "javascript:alert(1)", "ftp://dl.test/pos.exe",
                                "smb://server/share/pos.exe", "", "   ", "no scheme", "https://", "http:///path"})
        EXPECT_FALSE(UrlLauncherHelper::openDownloadUrl(QString::fromLatin1(refused))) << refused;
    // Returning false is not enough: a refused address must not have reached the opener either.
    EXPECT_TRUE(opened.isEmpty());

    EXPECT_TRUE(UrlLauncherHelper::openDownloadUrl(QStringLiteral("https://dl.example.test/pos-2.0.exe")));
    // The scheme is compared without regard to case.
    EXPECT_TRUE(UrlLauncherHelper::openDownloadUrl(QStringLiteral("HTTP://dl.example.test/pos.exe")));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://dl.example.test/pos-2.0.exe"));
}

TEST_F(UrlLauncherHelperTest, SupportAddressesOpenAsTheyAre)
{
    // Support links may use schemes that openDownloadUrl refuses, such as tel and mailto. Text
    // without a scheme is still turned down before the opener sees it, which is why three
    // addresses are recorded from five calls.
    EXPECT_TRUE(UrlLauncherHelper::openExternalUrl(QStringLiteral("tel:+962790000000")));
    EXPECT_TRUE(UrlLauncherHelper::openExternalUrl(QStringLiteral("mailto:support@example.test")));
    EXPECT_TRUE(UrlLauncherHelper::openExternalUrl(QStringLiteral("https://wa.me/962790000000")));
    EXPECT_FALSE(UrlLauncherHelper::openExternalUrl(QStringLiteral("not a url")));
    EXPECT_FALSE(UrlLauncherHelper::openExternalUrl(QString()));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("tel"));

    // Takes the place of the fixture's recording opener to show that a failure to open is passed
    // back to the caller.
    UrlLauncherHelper::setOpener([](const QUrl &) { return false; });
    EXPECT_FALSE(UrlLauncherHelper::openExternalUrl(QStringLiteral("https://example.test")));
}

} // namespace
