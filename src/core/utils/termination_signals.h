#pragma once

#include <QObject>
#include <QString>

// The operating system asking the process to end: SIGTERM, SIGINT or SIGHUP here; a console close,
// log-off or shutdown on Windows. Delivered as a signal on the thread that installed it, so that the
// ending can run like a closed window instead of cutting the process off mid-write.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // One per process; installing again answers the existing one.
    static TerminationSignals *install();
    // The installed one, if any.
    static TerminationSignals *current();

signals:
    // `name`: "SIGTERM", "SIGINT", ... as a log line wants it.
    void requested(const QString &name);

private:
    explicit TerminationSignals(QObject *parent = nullptr);
    bool setUp();
};
