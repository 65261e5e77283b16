#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace SyncBackground {

// Runs fn() on a pool thread and resumes the caller on its own thread with the result (moved, never
// copied, so large implicitly shared lists are not kept alive by the hand-over) or fn's failure.
// fn itself, with everything it captured, is destroyed on the pool thread.
template<typename F>
QCoro::Task<std::invoke_result_t<F &>> run(F fn)
{
    using R = std::invoke_result_t<F &>;
    struct Outcome
    {
        std::optional<R> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> finished = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([outcome, promise, fn = std::move(fn)]() mutable {
        try {
            outcome->value.emplace(fn());
        } catch (...) {
            outcome->error = std::current_exception();
        }
        promise->finish();
    });
    co_await finished;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    R value = std::move(*outcome->value);
    co_return value;
}

} // namespace SyncBackground
