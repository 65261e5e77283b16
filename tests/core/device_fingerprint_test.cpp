/*
 * Checks that three hardware identifiers are cleaned, validated and hashed into one device
 * fingerprint, and that the provider computes it a single time. The platform services read from
 * fakes: the Windows one asks a ScriptedRunner by query text, the Linux one asks files() by path.
 * Both are fed the same identifiers and must reach the same hash. Failures travel as
 * FingerprintException and are compared by exact text, so rewording a message in the services
 * breaks these tests.
 */
#include "core/utils/device_fingerprint_provider.h"
#include "core/utils/linux_device_fingerprint_service.h"
#include "core/utils/windows_device_fingerprint_service.h"

#include "support/await.h"

#include <QHash>
#include <QCoroTimer>

#include <gtest/gtest.h>

namespace {

constexpr auto kUuid = "4C4C4544-0042-3510-8051-B4C04F4B4D32";
constexpr auto kSerial = "7X9K2L3";
constexpr auto kGuid = "6a1b5c4d-1111-2222-3333-444455556666";
// sha256sum of "4C4C4544-0042-3510-8051-B4C04F4B4D32|7X9K2L3|6a1b5c4d-1111-2222-3333-444455556666"
constexpr auto kExpectedFingerprint = "3cd3c9129b99814f411fb16ec43c5fc60b339c919f8a3a1bfe55b6e4901af50a";

// Runs the task to its end and turns the outcome into text, so a failure can be checked with one
// EXPECT_EQ. A task that succeeds gives "no failure", which matches none of the expected messages.
// An exception of another type is not caught and fails the test.
std::string failureOf(QCoro::Task<QString> task)
{
    try {
        test::await(std::move(task));
    } catch (const FingerprintException &e) {
        return e.what();
    }
    return "no failure";
}

// Answers PowerShell queries from a table; records what was run.
class ScriptedRunner : public CommandRunner
{
public:
    // Keyed by the last argument alone, which is the query text; the program and its options play
    // no part in the lookup.
    QHash<QString, Result> answers;
    QList<QStringList> calls;

    QCoro::Task<Result> run(QString program, QStringList arguments) override
    {
        // Recorded before the lookup, so a query that ends in failure is counted too.
        calls.append(QStringList{program} + arguments);
        // A query without an entry gets exit code 1 and no output, so an unexpected query surfaces
        // as a failed command.
        co_return answers.value(arguments.last(), Result{1, {}});
    }
};

// Gives all three queries exit code 0. The runner is shared, so a test can change an answer before
// the run and read the recorded calls after it.
std::shared_ptr<ScriptedRunner> windowsAnswers(const QByteArray &uuid, const QByteArray &serial,
                                               const QByteArray &guid)
{
    auto runner = std::make_shared<ScriptedRunner>();
    runner->answers.insert(WindowsDeviceFingerprintService::productUuidQuery, {0, uuid});
    runner->answers.insert(WindowsDeviceFingerprintService::biosSerialQuery, {0, serial});
    runner->answers.insert(WindowsDeviceFingerprintService::machineGuidQuery, {0, guid});
    return runner;
}

LinuxDeviceFingerprintService::FileReader files(QHash<QString, QByteArray> contents)
{
    // The lambda keeps its own copy of the table, so the reader outlives the argument. A path
    // outside the table gives nullopt, an unreadable file, which differs from a file that was read
    // but holds nothing.
    return [contents](const QString &path) -> std::optional<QByteArray> {
        if (!contents.contains(path))
            return std::nullopt;
        return contents.value(path);
    };
}

} // namespace

TEST(FingerprintSanitizeTest, BracesAndSpacesGoPlaceholdersFail)
{
    EXPECT_EQ(DeviceFingerprintService::sanitize(QStringLiteral("  {4C4C4544-AB}  ")), QStringLiteral("4C4C4544-AB"));
    EXPECT_EQ(DeviceFingerprintService::sanitize(QStringLiteral("MiXeD-Case")), QStringLiteral("MiXeD-Case"));
    // The two spellings of the O.E.M. text show that the placeholder check ignores case, although
    // the case of an accepted value is kept. "{unknown}" fails because the check sees the text
    // without its braces.
    for (const char *raw : {"To Be Filled By O.E.M.", "to be filled by o.e.m.", " Default string ", "UNKNOWN",
                            "null", "N/A", "", "   ", "{}", "{unknown}"}) {
        try {
            DeviceFingerprintService::sanitize(QString::fromUtf8(raw));
            // Reached only if nothing was thrown. It records the failure and lets the loop go on
            // to the remaining values.
            ADD_FAILURE() << "accepted placeholder '" << raw << "'";
        } catch (const FingerprintException &e) {
            // The message quotes the raw input, not the cleaned one, so " Default string " keeps
            // its outer spaces.
            EXPECT_EQ(std::string(e.what()), std::string("Invalid hardware identifier value: ") + raw);
        }
    }
}

TEST(WindowsFingerprintTest, RunsThreeQueriesAndHashesTheJoinedValues)
{
    // Each answer carries different noise: a blank line, spaces and braces around the first, a
    // line break after the second, blank lines before the third and an extra line after it. The
    // hash can match only if "second line" is dropped.
    auto runner = windowsAnswers(QByteArray("\r\n  {") + kUuid + "}  \r\n", QByteArray(kSerial) + "\r\n",
                                 QByteArray("\n\n") + kGuid + "\r\nsecond line\r\n");
    WindowsDeviceFingerprintService service(runner);
    EXPECT_EQ(test::await(service.generateFingerprint()), QString::fromLatin1(kExpectedFingerprint));

    // Stops the test if a query is missing, since the indexed checks below would run past the
    // list.
    ASSERT_EQ(runner->calls.size(), 3);
    EXPECT_EQ(runner->calls[0],
              (QStringList{QStringLiteral("powershell"), QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                           QStringLiteral("-ExecutionPolicy"), QStringLiteral("Bypass"), QStringLiteral("-Command"),
                           WindowsDeviceFingerprintService::productUuidQuery}));
    EXPECT_EQ(runner->calls[1].last(), WindowsDeviceFingerprintService::biosSerialQuery);
    EXPECT_EQ(runner->calls[2].last(), WindowsDeviceFingerprintService::machineGuidQuery);
}

TEST(WindowsFingerprintTest, FailuresNameTheQueryOrTheValue)
{
    {
        // The command itself succeeded, so the message names the rejected value and not the query.
        WindowsDeviceFingerprintService service(windowsAnswers(kUuid, "To Be Filled By O.E.M.", kGuid));
        EXPECT_EQ(failureOf(service.generateFingerprint()), "Invalid hardware identifier value: To Be Filled By O.E.M.");
    }
    {
        // Output made only of spaces and line breaks counts as empty, and with no value to quote
        // the message names the query.
        WindowsDeviceFingerprintService service(windowsAnswers(kUuid, kSerial, " \r\n \r\n"));
        EXPECT_EQ(failureOf(service.generateFingerprint()),
                  "PowerShell command returned empty output: " + WindowsDeviceFingerprintService::machineGuidQuery.toStdString());
    }
    {
        auto runner = windowsAnswers(kUuid, kSerial, kGuid);
        // Only the exit code changes. The output is still a valid identifier, which shows that a
        // non-zero code is enough to reject it.
        runner->answers[WindowsDeviceFingerprintService::productUuidQuery].exitCode = 1;
        WindowsDeviceFingerprintService service(runner);
        EXPECT_EQ(failureOf(service.generateFingerprint()),
                  "Failed to execute PowerShell command: " + WindowsDeviceFingerprintService::productUuidQuery.toStdString());
        EXPECT_EQ(runner->calls.size(), 1); // stops at the first failure
    }
}

TEST(LinuxFingerprintTest, ReadsDmiAndMachineIdWithTheSameFormula)
{
    // A trailing newline, as in a real file, must not reach the hash. A change to the cleaning or
    // joining in just one service breaks the match with the other platform.
    LinuxDeviceFingerprintService service(files({{LinuxDeviceFingerprintService::productUuidPath, QByteArray(kUuid) + "\n"},
                                                 {LinuxDeviceFingerprintService::productSerialPath, QByteArray(kSerial) + "\n"},
                                                 {LinuxDeviceFingerprintService::machineIdPath, QByteArray(kGuid) + "\n"}}));
    EXPECT_EQ(test::await(service.generateFingerprint()), QString::fromLatin1(kExpectedFingerprint));
}

TEST(LinuxFingerprintTest, MissingOrPlaceholderIdentifiersFail)
{
    // The serial and the machine id are both missing; the error names the serial because it is
    // read first.
    LinuxDeviceFingerprintService unreadable(files({{LinuxDeviceFingerprintService::productUuidPath, kUuid}}));
    EXPECT_EQ(failureOf(unreadable.generateFingerprint()),
              "Failed to read hardware identifier: /sys/class/dmi/id/product_serial");

    // A file with just a newline was readable, so it gets the "empty" message and not the "failed
    // to read" one.
    LinuxDeviceFingerprintService emptyId(files({{LinuxDeviceFingerprintService::productUuidPath, kUuid},
                                                 {LinuxDeviceFingerprintService::productSerialPath, kSerial},
                                                 {LinuxDeviceFingerprintService::machineIdPath, "\n"}}));
    EXPECT_EQ(failureOf(emptyId.generateFingerprint()), "Hardware identifier is empty: /etc/machine-id");

    // The expected message has no newline although sanitize() quotes its raw input, so the content
    // is trimmed before it gets there.
    LinuxDeviceFingerprintService placeholder(files({{LinuxDeviceFingerprintService::productUuidPath, kUuid},
                                                     {LinuxDeviceFingerprintService::productSerialPath, "Default string\n"},
                                                     {LinuxDeviceFingerprintService::machineIdPath, kGuid}}));
    EXPECT_EQ(failureOf(placeholder.generateFingerprint()), "Invalid hardware identifier value: Default string");
}

namespace {
// Answers after a pause, so callers overlap; counts how often it was asked.
class SlowService : public DeviceFingerprintService
{
public:
    explicit SlowService(bool fail) : m_fail(fail) {}
    // Public, so a test can read it through a plain pointer once the provider owns the service.
    int reads = 0;

    QCoro::Task<DeviceFingerprintParts> readParts() override
    {
        ++reads;
        // Keeps the first computation unfinished while the second caller arrives; without a
        // suspension there would be no overlap to test.
        co_await QCoro::sleepFor(std::chrono::milliseconds(30));
        if (m_fail)
            throw FingerprintException("Invalid hardware identifier value: unknown");
        co_return DeviceFingerprintParts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }

private:
    bool m_fail;
};

QCoro::Task<QStringList> twoOverlappingCalls(DeviceFingerprintProvider *provider)
{
    // Both tasks are created before either is awaited. A QCoro task starts running when it is
    // called, so the second request arrives during the first one's 30 ms pause.
    auto first = provider->getFingerprint();
    auto second = provider->getFingerprint();
    QStringList results;
    results.append(co_await std::move(first));
    results.append(co_await std::move(second));
    co_return results;
}
} // namespace

TEST(DeviceFingerprintProviderTest, OverlappingCallsShareOneComputation)
{
    auto service = std::make_unique<SlowService>(false);
    // Taken before the move, which leaves the unique_ptr empty. It is valid only while the
    // provider keeps the service alive.
    SlowService *raw = service.get();
    DeviceFingerprintProvider provider(std::move(service));
    const QStringList results = test::await(twoOverlappingCalls(&provider));
    const QString expected = QStringLiteral("a52dd81bfd5e4e66d96b9f598382f6cbf8c5c3897654e6ae9055e03620fcf38e");
    EXPECT_EQ(results, (QStringList{expected, expected})) << results.join(u',').toStdString();
    // This third call comes after the result is ready, and the count below must still be 1.
    EXPECT_EQ(test::await(provider.getFingerprint()), expected);
    EXPECT_EQ(raw->reads, 1);
}

TEST(DeviceFingerprintProviderTest, AFailureIsKeptAndNeverRetried)
{
    auto service = std::make_unique<SlowService>(true);
    SlowService *raw = service.get();
    DeviceFingerprintProvider provider(std::move(service));
    EXPECT_EQ(failureOf(provider.getFingerprint()), "Invalid hardware identifier value: unknown");
    // Gets the same message with no second read, so trying again after a failure takes a new
    // provider.
    EXPECT_EQ(failureOf(provider.getFingerprint()), "Invalid hardware identifier value: unknown");
    EXPECT_EQ(raw->reads, 1);
}
