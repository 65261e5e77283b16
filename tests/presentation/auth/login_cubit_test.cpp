/*
 * Checks LoginCubit against a scripted HTTP backend: which request it sends, which states it
 * emits, whether the client gets a bearer token and what the audit log says. LoginFixture keeps
 * whole states rather than statuses, so a test can look back at the message and result of an
 * earlier step. Answers have to be scripted before login is awaited. The audit test also installs
 * a log handler and an actor source through static calls, and has to remove both when it is done.
 */
#include "sign_in_env.h"

#include "core/logging/audit_trail.h"
#include "core/logging/log_handler.h"
#include "support/audit_lines.h"
#include "support/temp_dir.h"

#include "presentation/auth/validation_marker.h"
#include "presentation/login/login_cubit.h"

#include <gtest/gtest.h>

using test::HttpFixtureServer;
using test::SignInEnv;
using Response = HttpFixtureServer::Response;

namespace {

const QByteArray loginPath = "/api/v1/auth/login/desktop";

struct LoginFixture
{
    explicit LoginFixture(bool probesReachable = true) : env({}, probesReachable)
    {
        // env, cubit and states exist by the time this body runs, so the first emitted state is
        // caught. The lambda captures this, so the fixture must not move.
        QObject::connect(&cubit, &LoginCubit::stateChanged, [this](const LoginState &state) { states.append(state); });
    }

    // Has to stay above cubit, whose initializer uses env.auth.
    SignInEnv env;
    LoginCubit cubit{env.auth};
    // Emitted states in order, without the initial one. An attempt that gets past validation adds
    // two: loading, then the outcome.
    QList<LoginState> states;

    QList<RequestStatus> statuses() const
    {
        // Built anew from states on each call, so it can be asked again after further attempts.
        QList<RequestStatus> list;
        for (const LoginState &state : states)
            list.append(state.status);
        return list;
    }
};

TEST(LoginStateTest, CopyWithKeepsAbsentFieldsAndClearFlagsWin)
{
    LoginEntity login;
    login.accessToken = QStringLiteral("t");
    // Starts with both optional fields filled, so that keeping and clearing them can be told apart
    // from never having set them.
    const LoginState start =
        LoginState{}.copyWith(RequestStatus::success, {.errorMessage = QStringLiteral("m"), .loginResult = login});

    // Only the status is given, so a copy that reset absent fields would lose "m" and the login
    // here.
    const LoginState kept = start.copyWith(RequestStatus::loading);
    EXPECT_EQ(kept.errorMessage, QStringLiteral("m"));
    EXPECT_EQ(kept.loginResult, login);

    // Gives a new value and a clear flag for the same field. The flag has to win: the message ends
    // up empty, neither "x" nor the earlier "m".
    const LoginState cleared = start.copyWith(
        RequestStatus::loading,
        {.errorMessage = QStringLiteral("x"), .loginResult = LoginEntity{}, .clearErrorMessage = true, .clearLoginResult = true});
    EXPECT_FALSE(cleared.errorMessage.has_value());
    EXPECT_FALSE(cleared.loginResult.has_value());
}

TEST(LoginCubitTest, AnEmptyFieldIsReportedWithTheMarkerAndNothingIsSent)
{
    // Same order as the arguments of login. The three are plain strings, so a swap would compile
    // and test the wrong field.
    const struct
    {
        QString company, password, user;
    } cases[] = {
        {QString(), QStringLiteral("demo1234"), QStringLiteral("manager")},
        {QStringLiteral("   "), QStringLiteral("demo1234"), QStringLiteral("manager")},
        {QStringLiteral("DEMO"), QStringLiteral("demo1234"), QStringLiteral(" \t ")},
        {QStringLiteral("DEMO"), QString(), QStringLiteral("manager")},
    };
    // A new fixture for each row keeps the recorded states and the backend's request list from
    // adding up.
    for (const auto &c : cases) {
        LoginFixture f;
        test::await(f.cubit.login(c.company, c.password, c.user));
        // The label puts the user before the password, unlike the call above. The QString(...)
        // around the sum is needed where + gives a QStringBuilder, which has no toStdString.
        const std::string label = QString(c.company + u'/' + c.user + u'/' + c.password).toStdString();
        // A single failure and no loading: the check comes before the request begins.
        EXPECT_EQ(f.statuses(), QList<RequestStatus>{RequestStatus::failure}) << label;
        EXPECT_EQ(f.cubit.state().errorMessage, validationErrorMarker) << label;
        EXPECT_TRUE(f.env.api.backend.requests().isEmpty()) << label;
    }
}

TEST(LoginCubitTest, CompanyAndUserAreTrimmedAndThePasswordGoesAsTyped)
{
    LoginFixture f;
    f.env.api.backend.on("POST", loginPath,
                         Response::json(200, R"({"success":true,"data":{"accessToken":"tok-1","user":{"name":"Maya"}}})"));

    // A password of two spaces passes, while a company of three spaces is refused in the test
    // above: the password is checked and sent untrimmed, since spaces may be part of it.
    test::await(f.cubit.login(QStringLiteral(" DEMO "), QStringLiteral("  "), QStringLiteral(" manager\t")));

    const auto requests = f.env.api.backend.requestsTo(loginPath);
    ASSERT_EQ(requests.size(), 1);
    // Exact bytes, so the trimmed company and user, the untouched password and the field order are
    // checked together.
    EXPECT_EQ(requests.first().body, QByteArray(R"({"companyCode":"DEMO","username":"manager","password":"  "})"));
    EXPECT_EQ(f.statuses(), (QList<RequestStatus>{RequestStatus::loading, RequestStatus::success}));
    // An ASSERT, because the lines below dereference the optional.
    ASSERT_TRUE(f.cubit.state().loginResult.has_value());
    EXPECT_EQ(f.cubit.state().loginResult->accessToken, QStringLiteral("tok-1"));
    EXPECT_EQ(f.cubit.state().loginResult->user.name, QStringLiteral("Maya"));
    // The login itself puts the token on the client; nothing else in this test sets one.
    EXPECT_EQ(f.env.api.client().bearerToken(), QStringLiteral("tok-1"));
}

TEST(LoginCubitTest, MapsEachKindOfAnswer)
{
    // Covers a refusal by HTTP status, a refusal inside a 200 answer, an answer without data and
    // one that cannot be read. The locked account shows that a token in a refused answer is not
    // taken over.
    const struct
    {
        Response answer;
        RequestStatus status;
        std::optional<QString> message; // "*" : any non-empty text
        // False in each row, since no answer here both succeeds and carries a token. The test
        // above covers the case where one is set.
        bool bearerSet;
    } cases[] = {
        // Without a token the login still succeeds, and no bearer token is set.
        {Response::json(200, R"({"success":true,"data":{"requiresDeviceRegistration":true}})"), RequestStatus::success,
         std::nullopt, false},
        {Response::json(401, R"({"success":false,"message":"Wrong password"})"), RequestStatus::failure,
         QStringLiteral("Wrong password"), false},
        {Response::json(200, R"({"success":false,"message":"Account locked","data":{"accessToken":"t"}})"),
         RequestStatus::failure, QStringLiteral("Account locked"), false},
        {Response::json(200, R"({"success":true})"), RequestStatus::failure, std::nullopt, false},
        // A malformed answer: the failure's own text, for the screen to show.
        {Response::json(200, R"({"success":true,"data":{"accessToken":"t","branchId":"7"}})"), RequestStatus::failure,
         QStringLiteral("*"), false},
    };
    for (const auto &c : cases) {
        LoginFixture f;
        f.env.api.backend.on("POST", loginPath, c.answer);
        test::await(f.cubit.login(QStringLiteral("DEMO"), QStringLiteral("pw"), QStringLiteral("u")));

        const std::string label = c.answer.body.toStdString();
        EXPECT_EQ(f.statuses(), (QList<RequestStatus>{RequestStatus::loading, c.status})) << label;
        // The exact wording is left open for this row, but the text has to name branchId, which
        // the answer gives as the string "7" instead of a number.
        if (c.message == QStringLiteral("*")) {
            ASSERT_TRUE(f.cubit.state().errorMessage.has_value()) << label;
            EXPECT_TRUE(f.cubit.state().errorMessage->contains(QStringLiteral("branchId"))) << label;
        } else {
            EXPECT_EQ(f.cubit.state().errorMessage, c.message) << label;
        }
        // A result is present exactly when the login succeeded, even for the row whose answer has
        // no token.
        EXPECT_EQ(f.cubit.state().loginResult.has_value(), c.status == RequestStatus::success) << label;
        EXPECT_EQ(f.env.api.client().bearerToken().has_value(), c.bearerSet) << label;
    }
}

TEST(LoginCubitTest, ANewSubmissionDropsTheEarlierResultAndMessage)
{
    // One cubit takes the three answers in turn, so whatever an attempt leaves behind could show
    // up in the next one.
    LoginFixture f;
    f.env.api.backend.onSequence("POST", loginPath,
                                 {Response::json(401, R"({"message":"Wrong password"})"),
                                  Response::json(200, R"({"success":true,"data":{"accessToken":"a"}})"),
                                  Response::json(401, "")});
    for (int i = 0; i < 3; ++i)
        test::await(f.cubit.login(QStringLiteral("DEMO"), QStringLiteral("pw"), QStringLiteral("u")));

    // Three attempts with two states each: loading at 0, 2 and 4, outcomes at 1, 3 and 5.
    ASSERT_EQ(f.states.size(), 6);
    // Index 2 follows the state with a message and index 4 the one with a result, so these two
    // show the clearing. Index 0 merely starts from nothing.
    for (int i : {0, 2, 4}) {
        EXPECT_EQ(f.states[i].status, RequestStatus::loading);
        EXPECT_FALSE(f.states[i].errorMessage.has_value()) << i;
        EXPECT_FALSE(f.states[i].loginResult.has_value()) << i;
    }
    EXPECT_EQ(f.states[1].errorMessage, QStringLiteral("Wrong password"));
    EXPECT_TRUE(f.states[3].loginResult.has_value());
    // A refusal without a message leaves none: the screen shows its own text.
    EXPECT_EQ(f.states[5].status, RequestStatus::failure);
    EXPECT_FALSE(f.states[5].errorMessage.has_value());
}

TEST(LoginCubitTest, OfflineIsNoInternetWithoutAMessage)
{
    // The failed probe is noticed after loading has been emitted, yet before a request reaches the
    // backend.
    LoginFixture f(false);
    test::await(f.cubit.login(QStringLiteral("DEMO"), QStringLiteral("pw"), QStringLiteral("u")));
    EXPECT_EQ(f.statuses(), (QList<RequestStatus>{RequestStatus::loading, RequestStatus::noInternet}));
    EXPECT_FALSE(f.cubit.state().errorMessage.has_value());
    EXPECT_TRUE(f.env.api.backend.requests().isEmpty());
}

} // namespace

namespace {

// Every online sign-in leaves one audit line with the typed user and the terminal, never the password.
TEST(LoginCubitTest, EachAttemptLeavesOneAuditLine)
{
    TestTempDir dir;
    const QString logPath = dir.filePath(QStringLiteral("vantro.log"));
    // The level is warning, so the audit lines have to pass that filter to be found below.
    LogHandler::install({.filePath = logPath, .level = LogLevel::warning, .toStderr = false});
    // The actor's first field is empty, so the user in the expected lines has to come from what
    // was typed. The terminal comes from here.
    AuditTrail::setActorSource([] { return AuditTrail::Actor{QString(), QStringLiteral("till-9")}; });
    // Three wordings for three ends: accepted, refused by the backend, and failed because the
    // answer could not be read. The last is not called a refusal, since the backend gave no usable
    // verdict.
    const struct
    {
        Response answer;
        QString line;
    } cases[] = {
        {Response::json(200, R"({"success":true,"data":{"accessToken":"tok-1","user":{"name":"Maya"}}})"),
         QStringLiteral("sign-in user=\"manager\" terminal=\"till-9\" online, company=\"DEMO\"")},
        {Response::json(401, R"({"success":false,"message":"Wrong password"})"),
         QStringLiteral("sign-in refused user=\"manager\" terminal=\"till-9\" online, company=\"DEMO\", by the backend")},
        {Response::json(200, R"({"success":true,"data":{"accessToken":"t","branchId":"7"}})"),
         QStringLiteral("sign-in failed user=\"manager\" terminal=\"till-9\" online, company=\"DEMO\", no valid answer from the backend")},
    };
    // The log file is shared by the cases and the lines are gathered in order, so one comparison
    // finds a missing, doubled or misplaced line.
    QStringList expected;
    for (const auto &c : cases) {
        LoginFixture f;
        f.env.api.backend.on("POST", loginPath, c.answer);
        test::await(f.cubit.login(QStringLiteral("DEMO"), QStringLiteral("secret-pw-1"), QStringLiteral("manager")));
        expected.append(c.line);
    }
    // Undone by hand before the file is read, so later tests do not log here or appear as till-9.
    // An ASSERT added between the install and this point would return early and skip both calls.
    LogHandler::uninstall();
    AuditTrail::setActorSource({});
    QString log;
    // Also fills log with text to search for the password. The match on expected shows that the
    // file did hold the attempts.
    EXPECT_EQ(test::auditLines(logPath, &log), expected);
    EXPECT_FALSE(log.contains(QStringLiteral("secret-pw-1")));
}

} // namespace
