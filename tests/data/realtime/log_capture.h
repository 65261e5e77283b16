/*
 * Swaps in a Qt message handler for an object's lifetime, collects messages under a mutex, and
 * puts the earlier handler back at the end. Captured messages are not passed on to that earlier
 * handler.
 */
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace test {

// Every log line written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    int count(const QString &part) const
    {
        int found = 0;
        // Works on the copy from lines(), which takes the lock itself; holding the non-recursive
        // mutex here would deadlock.
        for (const QString &line : lines())
            found += line.contains(part) ? 1 : 0;
        return found;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (!s_current)
            return;
        QMutexLocker lock(&s_current->m_mutex);
        // Category "net" with message "up" is stored as "net up"; a null category leaves a leading
        // space.
        s_current->m_lines << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') + message;
    }

    static inline LogCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};

} // namespace test
