/*
 * Keeps a second client off a database folder by holding a lock file beside the database. The
 * constructor only prepares the lock; tryLock() makes the folder, tries once, and on refusal fills
 * the message and, if known, the holder's pid that the getters return.
 */
#include "data/core/database/database_folder_lock.h"

#include "core/logging/log_categories.h"
#include "data/core/database/owner_only_files.h"

#include <QDir>

QString DatabaseFolderLock::fileName()
{
    return QStringLiteral("dulo_pos.db.lock");
}

DatabaseFolderLock::DatabaseFolderLock(const QString &directory)
    : m_directory(directory), m_lock(QDir(directory).filePath(fileName()))
{
    // A client runs for days: the age of the lock says nothing, only whether its process still runs.
    m_lock.setStaleLockTime(0);
}

bool DatabaseFolderLock::tryLock()
{
    // Cleared first, so a retry does not report the message or holder of an earlier refusal.
    m_error.clear();
    m_holderPid = 0;
    // The lock file lies inside this folder, so the folder has to exist before the lock is tried.
    if (!OwnerOnlyFiles::makeFolder(m_directory)) {
        m_error = QStringLiteral("Cannot create the database folder %1.").arg(QDir::toNativeSeparators(m_directory));
        qCWarning(lcDb).noquote() << m_error;
        return false;
    }
    // 0 means a single attempt: a running holder refuses at once instead of stalling start-up.
    if (m_lock.tryLock(0))
        return true;

    switch (m_lock.error()) {
    case QLockFile::LockFailedError: {
        QString host;
        QString application;
        // When the lock file cannot be read, for instance because the holder has just left, the
        // pid stays 0 and the names stay empty. Empty names are left out of the sentence, giving
        // "(process 4120)".
        m_lock.getLockInfo(&m_holderPid, &host, &application);
        m_error = QStringLiteral("Another copy of the client is already using the database in %1 "
                                 "(process %2%3%4). Close it before starting a new one.")
                      .arg(QDir::toNativeSeparators(m_directory), QString::number(m_holderPid),
                           application.isEmpty() ? QString() : QStringLiteral(", ") + application,
                           host.isEmpty() ? QString() : QStringLiteral(" on ") + host);
        qCWarning(lcDb).noquote() << "database folder" << m_directory << "is locked by process" << m_holderPid;
        break;
    }
    case QLockFile::PermissionError:
        m_error = QStringLiteral("Cannot write the lock file in the database folder %1 (permission denied).")
                      .arg(QDir::toNativeSeparators(m_directory));
        qCWarning(lcDb).noquote() << m_error;
        break;
    default:
        m_error = QStringLiteral("Cannot lock the database folder %1.").arg(QDir::toNativeSeparators(m_directory));
        qCWarning(lcDb).noquote() << m_error;
        break;
    }
    return false;
}
