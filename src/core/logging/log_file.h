#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// A log file kept under a size: a line that would take it past the cap first moves it to
// "<path>.1" (replacing the older one) and starts it afresh, so at most two files exist.
// Not thread-safe; LogHandler serialises the writes.
class LogFile
{
public:
    LogFile(QString path, qint64 maxBytes);

    // Appends `line` and a line break, unbuffered: what was written survives a crash.
    bool write(const QByteArray &line);

    QString path() const { return m_path; }
    QString previousPath() const { return m_path + QStringLiteral(".1"); }

private:
    bool ensureOpen();
    void rotate();

    QString m_path;
    qint64 m_maxBytes;
    QFile m_file;
    qint64 m_size = 0;
};
