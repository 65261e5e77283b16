/*
 * Appends lines to a file and rotates it at a size cap. write() opens the file on demand, checks
 * the tracked size, rotates and reopens if needed, then appends.
 */
#include "core/logging/log_file.h"

#include <QDir>
#include <QFileInfo>

LogFile::LogFile(QString path, qint64 maxBytes) : m_path(std::move(path)), m_maxBytes(maxBytes)
{
}

bool LogFile::ensureOpen()
{
    if (m_file.isOpen())
        return true;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_file.setFileName(m_path);
    const bool created = !m_file.exists();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    // Like the database beside it: readable by this account only.
    if (created)
        m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Starts from the existing size, so the cap holds across restarts.
    m_size = m_file.size();
    return true;
}

void LogFile::rotate()
{
    m_file.close();
    // QFile::rename does not overwrite, so the older file must go first.
    QFile::remove(previousPath());
    if (!QFile::rename(m_path, previousPath()))
        QFile::remove(m_path); // another process holds it: start over rather than grow past the cap
}

bool LogFile::write(const QByteArray &line)
{
    if (!ensureOpen())
        return false;
    const qint64 needed = line.size() + 1;
    // An empty file takes a line of any length. With a cap of 100 and 90 bytes used, a 9-byte line
    // still fits with its break; a 10-byte line rotates.
    if (m_size > 0 && m_size + needed > m_maxBytes) {
        rotate();
        if (!ensureOpen())
            return false;
    }
    QByteArray bytes = line;
    bytes.append('\n');
    const qint64 written = m_file.write(bytes);
    if (written > 0)
        m_size += written;
    return written == bytes.size();
}
