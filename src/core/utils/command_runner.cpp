#include "core/utils/command_runner.h"

#include <QCoroProcess>
#include <QProcess>

#include <memory>

QCoro::Task<CommandRunner::Result> ProcessCommandRunner::run(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    const bool started = co_await qCoro(*process).start();
    if (!started)
        co_return Result{};
    // No timeout: a query that hangs must not be cut short mid-answer; the caller decides.
    co_await qCoro(*process).waitForFinished(-1);
    Result result;
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    result.standardOutput = process->readAllStandardOutput();
    co_return result;
}
