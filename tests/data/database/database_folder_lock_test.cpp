// One running client per database folder, shown with real processes: a second start is turned away
// naming the holder, and a holder that was killed does not block the next start.
#include "data/core/database/database_folder_lock.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A client start on `folder`; answers once it holds the lock or has stopped.
class Start
{
public:
    explicit Start(const QString &folder)
    {
        m_process.start(QStringLiteral(DATABASE_LOCK_CHILD_PATH), {folder});
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray output;
        while (!output.contains("locked\n") && m_process.waitForReadyRead(30000))
            output += m_process.readAllStandardOutput();
        m_holding = output.contains("locked\n");
        if (!m_holding)
            m_process.waitForFinished(30000);
    }
    ~Start()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(10000))
                m_process.kill();
        }
    }

    bool holding() const { return m_holding; }
    qint64 pid() { return m_process.processId(); }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

    // Ends it as a clean exit does.
    void close()
    {
        m_process.closeWriteChannel();
        EXPECT_TRUE(m_process.waitForFinished(10000));
        EXPECT_EQ(exitCode(), 0);
    }
    // Ends it as a crash or a power cut does: the lock file stays behind.
    void kill()
    {
        ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
        EXPECT_TRUE(m_process.waitForFinished(10000));
    }

private:
    QProcess m_process;
    bool m_holding = false;
};

TEST(DatabaseFolderLock, ASecondClientOnTheFolderIsTurnedAwayNamingTheFirst)
{
    TestTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("till"));
    Start first(folder);
    ASSERT_TRUE(first.holding()) << first.errors().toStdString();

    Start second(folder);
    EXPECT_FALSE(second.holding());
    EXPECT_NE(second.exitCode(), 0);
    const QString message = second.errors();
    EXPECT_TRUE(message.contains(QStringLiteral("already using the database in ") + QDir::toNativeSeparators(folder)))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("(process %1,").arg(first.pid()))) << message.toStdString();

    // Another folder is another till.
    Start elsewhere(dir.filePath(QStringLiteral("other")));
    EXPECT_TRUE(elsewhere.holding()) << elsewhere.errors().toStdString();

    // Once the first has gone, the folder is free again.
    first.close();
    Start third(folder);
    EXPECT_TRUE(third.holding()) << third.errors().toStdString();
}

TEST(DatabaseFolderLock, ALockLeftByAKilledClientDoesNotBlockTheNextStart)
{
    TestTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("till"));
    {
        Start crashed(folder);
        ASSERT_TRUE(crashed.holding()) << crashed.errors().toStdString();
        crashed.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(QDir(folder).filePath(DatabaseFolderLock::fileName())));

    Start next(folder);
    EXPECT_TRUE(next.holding()) << next.errors().toStdString();
}

TEST(DatabaseFolderLock, InThisProcessTheLockIsHeldUntilReleased)
{
    TestTempDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/b"));
    {
        DatabaseFolderLock lock(folder);
        ASSERT_TRUE(lock.tryLock()) << lock.errorMessage().toStdString();
        EXPECT_TRUE(lock.isLocked());
        EXPECT_TRUE(QFileInfo(folder).isDir());

        Start other(folder);
        EXPECT_FALSE(other.holding());
        EXPECT_TRUE(other.errors().contains(QStringLiteral("(process %1,").arg(QCoreApplication::applicationPid())));
    }
    Start after(folder);
    EXPECT_TRUE(after.holding()) << after.errors().toStdString();
}

} // namespace
