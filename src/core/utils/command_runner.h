#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

// Runs a child process without blocking the event loop. A seam so tests can answer for the OS.
class CommandRunner
{
public:
    struct Result
    {
        int exitCode = -1;
        QByteArray standardOutput;
    };

    virtual ~CommandRunner() = default;
    // A program that cannot be started reports a non-zero exit code.
    virtual QCoro::Task<Result> run(QString program, QStringList arguments) = 0;
};

class ProcessCommandRunner : public CommandRunner
{
public:
    QCoro::Task<Result> run(QString program, QStringList arguments) override;
};
