/*
 * Creates the data folder and narrows files to their owner through POSIX modes; on other systems
 * only the folder creation has an effect. Failed mkdir and chmod calls are logged here, so callers
 * need only the result.
 */
#include "data/core/database/owner_only_files.h"

#include "core/logging/log_categories.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#endif

bool OwnerOnlyFiles::makeFolder(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return true;
#ifdef Q_OS_UNIX
    // Only the last folder gets the private mode; missing parents are made with the system's
    // defaults.
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        return false;
    // Made with its mode, not chmod'ed afterwards: nothing can open it in between.
    if (::mkdir(QFile::encodeName(info.absoluteFilePath()).constData(), 0700) == 0 || errno == EEXIST)
        return QFileInfo(path).isDir();
    qCWarning(lcDb).noquote() << "cannot create the folder" << path + QStringLiteral(":") << QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    return QDir().mkpath(path);
#endif
}

bool OwnerOnlyFiles::restrictFile(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(path);
    struct stat status{};
    // lstat looks at the entry itself, so a symbolic link counts as not regular and its target
    // keeps its mode.
    if (::lstat(native.constData(), &status) != 0)
        return errno == ENOENT;
    // The mask leaves the permission bits: 0100644 gives 0644 and goes on to chmod, 0100600 gives
    // 0600 and is done.
    if (!S_ISREG(status.st_mode) || (status.st_mode & 0777) == 0600)
        return true;
    if (::chmod(native.constData(), 0600) == 0)
        return true;
    qCWarning(lcDb).noquote() << "cannot make" << path << "private to its user:" << QString::fromLocal8Bit(std::strerror(errno));
    return false;
#else
    Q_UNUSED(path);
    return true;
#endif
}
