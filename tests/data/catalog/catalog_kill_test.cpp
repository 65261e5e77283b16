// A process applying a large sync is killed at random moments: the database must then hold the
// catalog and cursor from before (or, when the kill came after the commit, the new ones; never a
// mix), and the next sync must work.
#include "catalog_answers.h"
#include "catalog_db.h"

#include "data/core/database/app_database.h"
#include "data/datasources/sqlite_menu_local_data_source.h"
#include "data/datasources/sqlite_settings_local_data_source.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>

namespace {

struct State
{
    QString integrity;
    QStringList snapshot;
};

State stateOf(const QString &folder)
{
    AppDatabase database(folder);
    return {test::rows(database, "PRAGMA integrity_check").join(u','), test::catalogSnapshot(database)};
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
}

// Replaces the database in `folder` by a copy of `source`.
void restore(const QString &source, const QString &folder)
{
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(source, QDir(folder).filePath(AppDatabase::fileName())));
}

struct ChildRun
{
    bool finished = false; // ended on its own after reporting the commit
    qint64 applyMs = 0;    // from "applying" to "done" (a whole run) or to the kill
};

// Starts the child on `folder`; once it starts writing, kills it after `killAfterMs` (never when negative).
ChildRun runChild(const QString &folder, const QString &answer, int killAfterMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(CATALOG_SYNC_CHILD_PATH), {folder, answer});
    ChildRun run;
    if (!child.waitForStarted(10000)) {
        ADD_FAILURE() << "the child did not start";
        return run;
    }
    QByteArray output;
    while (!output.contains("applying\n") && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    if (!output.contains("applying\n")) {
        ADD_FAILURE() << "the child never started writing: " << output.toStdString();
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    if (killAfterMs >= 0) {
        child.waitForFinished(killAfterMs);
        if (child.state() != QProcess::NotRunning)
            child.kill(); // SIGKILL
    } else {
        // Timed up to the child's "done" (the commit), not its exit: tearing down a large catalog
        // takes long under the sanitizers, and kills drawn from that tail would all land too late.
        while (!output.contains("done\n") && child.waitForReadyRead(120000))
            output += child.readAllStandardOutput();
    }
    run.applyMs = clock.elapsed();
    child.waitForFinished(120000);
    output += child.readAllStandardOutput();
    run.finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && output.contains("done\n");
    return run;
}

TEST(CatalogKillTest, AKilledSyncLeavesThePreviousCatalogAndCursor)
{
    TestTempDir dir;
    const QString answerA = dir.filePath(QStringLiteral("a.json"));
    const QString answerB = dir.filePath(QStringLiteral("b.json"));
    writeFile(answerA, test::CatalogAnswer{1, 300, QStringLiteral("cursor-a"), false, QStringLiteral(" A")}.envelope());
    // A branch change: the new catalog replaces everything, so a half-applied one would show.
    writeFile(answerB, test::CatalogAnswer{101, 3000, QStringLiteral("cursor-b"), true, QStringLiteral(" B")}.envelope());

    // The catalog from before, kept as a file to start every round from.
    const QString work = dir.filePath(QStringLiteral("work"));
    const ChildRun first = runChild(work, answerA, -1);
    ASSERT_TRUE(first.finished);
    const State before = stateOf(work);
    ASSERT_EQ(before.integrity, QStringLiteral("ok"));
    ASSERT_TRUE(before.snapshot.contains(QStringLiteral("catalog_last_sync_at|cursor-a")));
    const QString pristine = dir.filePath(QStringLiteral("before.db"));
    ASSERT_TRUE(QFile::copy(QDir(work).filePath(AppDatabase::fileName()), pristine));

    // One complete run gives the state after, and how long writing takes.
    const ChildRun complete = runChild(work, answerB, -1);
    ASSERT_TRUE(complete.finished);
    const State after = stateOf(work);
    ASSERT_EQ(after.integrity, QStringLiteral("ok"));
    ASSERT_TRUE(after.snapshot.contains(QStringLiteral("catalog_last_sync_at|cursor-b")));
    ASSERT_NE(after.snapshot, before.snapshot);

    // Kills are drawn from the write's duration; one that lands after the commit shows the commit
    // comes earlier, so later draws stay below it. How much of the write follows the commit depends
    // on the build (the sanitizers make freeing slow), hence the adaptive bound.
    std::mt19937 random(20240501u);
    int upper = static_cast<int>(complete.applyMs);
    int killedBeforeCommit = 0;
    int rounds = 0;
    for (; rounds < 60 && killedBeforeCommit < 10; ++rounds) {
        restore(pristine, work);
        const int delay = std::uniform_int_distribution<int>(0, upper)(random);
        const ChildRun run = runChild(work, answerB, delay);
        const State state = stateOf(work);
        EXPECT_EQ(state.integrity, QStringLiteral("ok")) << "round " << rounds;
        // Catalog and cursor move together: all of the old, or all of the new once committed.
        if (state.snapshot == before.snapshot) {
            EXPECT_FALSE(run.finished) << "round " << rounds << ": finished but nothing was written";
            ++killedBeforeCommit;
        } else {
            EXPECT_TRUE(state.snapshot == after.snapshot) << "round " << rounds << ", killed after " << delay << " ms";
            upper = std::max(1, delay - 1);
        }
    }
    std::cout << "killed before the commit in " << killedBeforeCommit << " of " << rounds
              << " rounds; a whole write takes " << complete.applyMs << " ms" << std::endl;
    EXPECT_GE(killedBeforeCommit, 10) << "too few kills landed before the commit to show anything";

    // The next sync after a kill works.
    const ChildRun next = runChild(work, answerB, -1);
    ASSERT_TRUE(next.finished);
    const State recovered = stateOf(work);
    EXPECT_EQ(recovered.integrity, QStringLiteral("ok"));
    EXPECT_TRUE(recovered.snapshot == after.snapshot);
}

} // namespace
