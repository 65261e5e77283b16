/*
 * Drives the step that follows a successful login against a scripted HTTP server, then checks the
 * order of what the screen showed, the requests received and what the session holds. A login that
 * requires device registration goes through the branch list to the registration screen. A login
 * without that flag needs a branch id, which leads to the catalog sync, four look-ups and the home
 * screen. Server and screen answers are scripted before the flow starts, because its first steps
 * run at once. The fake screen writes to a ScreenLog that outlives it, so the record can be read
 * even after the screen is destroyed.
 */
#include "sign_in_env.h"

#include "presentation/auth/auth_routes.h"

#include <gtest/gtest.h>

#include <memory>

using test::HttpFixtureServer;
using test::RecordingFlowUi;
using test::ScreenLog;
using test::SignInEnv;
using Response = HttpFixtureServer::Response;

namespace {

const QString noBranchesText = QStringLiteral("No branches are available for this account. Contact your administrator.");
const QByteArray branchesPath = "/api/v1/branches/active";

// Carries no branch id, so the branch has to come from the list. The token is distinctive because
// a test below looks for it in the Authorization header.
LoginEntity registrationLogin()
{
    LoginEntity login;
    login.requiresDeviceRegistration = true;
    login.accessToken = QStringLiteral("tok-r");
    return login;
}

// Each session look-up answers with one element, the catalog sync with an empty catalog.
void answerSignInCalls(HttpFixtureServer &backend)
{
    // The sync is the one POST here; the look-ups are GETs, which is how a test below tells them
    // apart when counting.
    backend.on("POST", "/api/v1/sync/catalog",
               Response::json(200, R"({"success":true,"data":{"syncCompletedAt":"2025-01-01T00:00:00.000000Z","categories":{"created":[]},"products":{"created":[]}}})"));
    backend.on("GET", "/api/v1/permissions",
               Response::json(200, R"({"success":true,"data":{"permissions":["sales.override_price"]}})"));
    backend.on("GET", "/api/v1/channels",
               Response::json(200, R"({"success":true,"data":{"channels":[{"id":1,"name":"Normal","slug":"normal","isActive":true}]}})"));
    backend.on("GET", "/api/v1/payment-methods",
               Response::json(200, R"({"success":true,"data":{"paymentMethods":[{"id":1,"name":"Cash","sortOrder":1,"isActive":true}]}})"));
    backend.on("GET", "/api/v1/printers",
               Response::json(200, R"({"success":true,"data":{"printers":[{"id":1,"name":"Kitchen","ipAddress":"127.0.0.1","port":9100}]}})"));
}

TEST(PostAuthFlowTest, ARegisteredTerminalWithoutABranchGetsTheNoBranchesAlertOnly)
{
    SignInEnv env;
    ScreenLog log;
    RecordingFlowUi ui(log);
    // A yes is ready although no retry may be offered: an alert that offered one would be logged
    // with "(retry offered)" at its end and fail the exact comparison.
    ui.retryAnswers = {true};
    LoginEntity login;
    login.accessToken = QStringLiteral("tok");

    test::await(env.flow.handle(&ui, login));

    EXPECT_EQ(log.events, QStringList{QString(QStringLiteral("alert: ") + noBranchesText)});
    // The missing branch is noticed from the login alone, before any call is made.
    EXPECT_TRUE(env.api.backend.requests().isEmpty());
    EXPECT_FALSE(env.session.login().has_value());
}

TEST(PostAuthFlowTest, TheLoginsBranchWithoutANameFillsTheSessionWithAnEmptyName)
{
    SignInEnv env;
    answerSignInCalls(env.api.backend);
    ScreenLog log;
    RecordingFlowUi ui(log);
    LoginEntity login;
    login.accessToken = QStringLiteral("tok");
    login.branchId = 7;

    test::await(env.flow.handle(&ui, login));

    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"), QStringLiteral("replace with /home")}));
    // Only the registration route carries arguments; home reads what it needs from the session.
    EXPECT_FALSE(log.routeArgs.has_value());
    EXPECT_EQ(env.session.login(), login);
    EXPECT_EQ(env.session.branch(), (BranchSelectionEntity{7, QString()}));
    EXPECT_EQ(env.session.permissions(), QSet<QString>{QStringLiteral("sales.override_price")});
    EXPECT_EQ(env.session.channels().size(), 1);
    EXPECT_EQ(env.session.paymentMethods().size(), 1);
    EXPECT_EQ(env.session.printers().size(), 1);
    EXPECT_EQ(env.api.backend.requestsTo("/api/v1/sync/catalog").size(), 1);
}

TEST(PostAuthFlowTest, TheFourLookupsRunTogetherAndTheirFailuresDoNotStopTheSignIn)
{
    // Look-ups that never answer fail after the transfer timeout; one after the other they would
    // reach the backend seconds apart.
    SignInEnv env({}, true, std::chrono::milliseconds(4000));
    answerSignInCalls(env.api.backend);
    Response hang;
    hang.hang = true;
    // Registered after the normal answers so that these replace them; the catalog sync keeps its
    // good answer and the flow can still reach home.
    for (const QByteArray path : {"/api/v1/permissions", "/api/v1/channels", "/api/v1/payment-methods", "/api/v1/printers"})
        env.api.backend.on("GET", path, hang);
    ScreenLog log;
    RecordingFlowUi ui(log);
    LoginEntity login;
    login.branchId = 3;
    login.branchName = QStringLiteral("Harbour");

    // Kept as a task instead of being awaited at once, so that the requests can be counted while
    // they are still pending.
    QCoro::Task<> flow = env.flow.handle(&ui, login);
    const auto lookupCount = [&env] {
        int count = 0;
        for (const auto &request : env.api.backend.requests())
            count += request.method == "GET" ? 1 : 0;
        return count;
    };
    // The wait of 3000 ms is shorter than the 4000 ms given to the environment. Run in sequence,
    // the second look-up could not start before the first had timed out, so the count would still
    // be 1 here.
    EXPECT_TRUE(test::waitUntil([&] { return lookupCount() == 4; }, std::chrono::milliseconds(3000)));
    test::await(std::move(flow));

    EXPECT_EQ(log.route, AuthRoutes::home);
    EXPECT_EQ(env.session.branch(), (BranchSelectionEntity{3, QStringLiteral("Harbour")}));
    EXPECT_TRUE(env.session.permissions().isEmpty());
    EXPECT_TRUE(env.session.channels().isEmpty());
    EXPECT_TRUE(env.session.paymentMethods().isEmpty());
    EXPECT_TRUE(env.session.printers().isEmpty());
}

TEST(PostAuthFlowTest, ABranchListFailureNamesItsCauseAndTryAgainFetchesAgain)
{
    // Each case gives the first answer and the alert it must cause. A message from the backend is
    // shown trimmed; an empty body, or success false without a message, falls back to the general
    // text.
    const struct
    {
        Response failure;
        // "*" accepts any text after "alert: ". It stands for the answer whose branch element is a
        // number instead of an object, where the wording is not fixed by this test.
        QString message;
    } cases[] = {
        {Response::json(503, R"({"message":"  Branches are offline  "})"), QStringLiteral("Branches are offline")},
        {Response::json(503, ""), QStringLiteral("Unable to select this branch. Please try again.")},
        {Response::json(200, R"({"success":false})"), QStringLiteral("Unable to select this branch. Please try again.")},
        {Response::json(200, R"({"success":true,"data":{"branches":[7]}})"), QStringLiteral("*")},
    };
    for (const auto &c : cases) {
        SignInEnv env;
        // The first request gets the failure and the second the list, so the flow succeeds only if
        // the retry really asks the backend again.
        env.api.backend.onSequence("GET", branchesPath,
                                   {c.failure, Response::json(200, R"({"success":true,"data":{"branches":[{"id":4,"name":"Mall"}]}})")});
        ScreenLog log;
        RecordingFlowUi ui(log);
        ui.retryAnswers = {true};

        test::await(env.flow.handle(&ui, registrationLogin()));

        const std::string label = c.failure.body.toStdString();
        // Six events are overlay pair, alert, overlay pair and route. The assertion must come
        // first, since the lines below index into the list.
        ASSERT_EQ(log.events.size(), 6) << label << log.events.join(u'|').toStdString();
        EXPECT_EQ(log.events.mid(0, 2), (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden")}));
        if (c.message == QStringLiteral("*"))
            EXPECT_TRUE(log.events[2].startsWith(QStringLiteral("alert: "))) << label;
        else
            EXPECT_EQ(log.events[2], QString(QStringLiteral("alert: ") + c.message + QStringLiteral(" (retry offered)")));
        // One active branch: no dialog, straight to the registration screen.
        EXPECT_EQ(log.events.mid(3), (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                                  QStringLiteral("replace with /device-registration")}));
        ASSERT_TRUE(log.routeArgs.has_value());
        EXPECT_EQ(*log.routeArgs, (DeviceRegistrationArgs{registrationLogin(), AuthBranchEntity{4, QStringLiteral("Mall")}}));
        // The last request is the retry, so the login's own token must still be sent on the second
        // attempt.
        EXPECT_EQ(env.api.backend.requestsTo(branchesPath).last().header("Authorization"), QByteArray("Bearer tok-r"));
    }
}

TEST(PostAuthFlowTest, NoActiveBranchesOrNoChoiceEndsWithoutARoute)
{
    {
        SignInEnv env;
        env.api.backend.on("GET", branchesPath, Response::json(200, R"({"success":true,"data":{"branches":[]}})"));
        ScreenLog log;
        RecordingFlowUi ui(log);
        ui.retryAnswers = {true};
        test::await(env.flow.handle(&ui, registrationLogin()));
        EXPECT_EQ(log.events, (QStringList{QStringLiteral("overlay shown"), QStringLiteral("overlay hidden"),
                                           QString(QStringLiteral("alert: ") + noBranchesText)}));
        // A successful but empty list is final: the ready retry answer must not lead to a second
        // fetch.
        EXPECT_EQ(env.api.backend.requestsTo(branchesPath).size(), 1);
    }
    {
        SignInEnv env;
        env.api.backend.on("GET", branchesPath,
                           Response::json(200, R"({"success":true,"data":{"branches":[{"id":1,"name":"A"},{"id":2,"name":"B"}]}})"));
        // No value means the dialog was closed without a choice; 99 is an id that was not offered.
        // Both must end the flow quietly.
        for (const std::optional<int> answer : {std::optional<int>(), std::optional<int>(99)}) {
            ScreenLog log;
            RecordingFlowUi ui(log);
            ui.branchAnswer = answer;
            test::await(env.flow.handle(&ui, registrationLogin()));
            EXPECT_EQ(log.events.last(), QStringLiteral("branch dialog"));
            // The outer list has one entry per dialog opened, so this also checks that the dialog
            // appeared once.
            EXPECT_EQ(log.offeredBranches,
                      (QList<QList<AuthBranchEntity>>{{AuthBranchEntity{1, QStringLiteral("A")}, AuthBranchEntity{2, QStringLiteral("B")}}}));
            EXPECT_FALSE(log.route.has_value());
        }
    }
}

TEST(PostAuthFlowTest, AScreenThatIsGoneIsNotTouchedAgain)
{
    Response slow = Response::json(200, R"({"success":true,"data":{"branches":[{"id":1,"name":"A"}]}})");
    // The delay keeps the branch request in flight while the screen is taken away; an immediate
    // answer could finish the flow first.
    slow.delay = std::chrono::milliseconds(150);
    {
        SignInEnv env;
        env.api.backend.on("GET", branchesPath, slow);
        ScreenLog log;
        auto ui = std::make_unique<RecordingFlowUi>(log);
        QCoro::Task<> flow = env.flow.handle(ui.get(), registrationLogin());
        // Destroys the screen while the flow is suspended. The flow was given a plain pointer, so
        // it has to notice this before using the screen again.
        ui.reset();
        test::await(std::move(flow));
        // Not even "overlay hidden" may follow, because that would be a call on the destroyed
        // screen.
        EXPECT_EQ(log.events, QStringList{QStringLiteral("overlay shown")});
    }
    {
        // Still alive but no longer the screen shown (its route was replaced meanwhile).
        SignInEnv env;
        answerSignInCalls(env.api.backend);
        ScreenLog log;
        RecordingFlowUi ui(log);
        // Runs inside the overlay call, so the screen counts as replaced before any backend answer
        // arrives.
        ui.onOverlayShown = [&ui] { ui.shown = false; };
        LoginEntity login;
        login.branchId = 1;
        test::await(env.flow.handle(&ui, login));
        EXPECT_EQ(log.events, QStringList{QStringLiteral("overlay shown")});
        EXPECT_FALSE(log.route.has_value());
    }
}

} // namespace
