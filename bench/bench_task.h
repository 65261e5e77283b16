#pragma once

#include <QCoroTask>

#include <exception>
#include <memory>
#include <utility>

// How a task driven by a benchmark ended: whether it finished, and its failure if it threw.
struct BenchOutcome
{
    bool done = false;
    std::exception_ptr error;
};

// Runs `task` to its end and records how it ended; the benchmark spins the event loop meanwhile.
template<typename T>
QCoro::Task<> driveBenchTask(QCoro::Task<T> task, std::shared_ptr<BenchOutcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
