#pragma once

#include <QLockFile>
#include <QString>

// One running client per database folder. A second copy on the same file would fail its first
// write with "database is locked" (or queue orders behind the first one's back); it is turned away
// at start-up instead. The lock goes with its process, also when that crashes: the next start sees
// the holder gone and takes over.
class DatabaseFolderLock
{
public:
    // Beside the database file, in the same folder.
    static QString fileName();

    explicit DatabaseFolderLock(const QString &directory);
    DatabaseFolderLock(const DatabaseFolderLock &) = delete;
    DatabaseFolderLock &operator=(const DatabaseFolderLock &) = delete;

    // Takes the lock without waiting, creating the folder when it is missing. False when another
    // process holds it or it cannot be taken; errorMessage() then says why.
    bool tryLock();
    bool isLocked() const { return m_lock.isLocked(); }

    // After a refused tryLock(): a sentence for the person starting the client.
    QString errorMessage() const { return m_error; }
    // After a refused tryLock(): the process holding the lock, 0 when it is not known.
    qint64 holderPid() const { return m_holderPid; }

private:
    QString m_directory;
    QLockFile m_lock;
    QString m_error;
    qint64 m_holderPid = 0;
};
