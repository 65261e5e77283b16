/*
 * Runs asynchronous work strictly in turn by chaining futures: each item waits for the future of
 * the one queued before it and leaves its own as the new tail.
 */
#include "presentation/call_center/call_center_task_queue.h"

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"
#include "core/utils/launch_task.h"

#include <QCoroFuture>
#include <QPromise>

#include <memory>

QCoro::Task<> CallCenterTaskQueue::run(Work work)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    // Chained before the first suspension, so items keep the order they were queued in.
    QFuture<void> previous = m_tail;
    m_tail = done->future();
    // A queue that has had no item yet holds an invalid future, so the first item starts at once.
    if (previous.isValid() && !previous.isFinished())
        co_await previous;
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        // Kept instead of passed on, so that finish() below is still reached; without it the items
        // behind this one would wait forever.
        failure = std::current_exception();
    }
    if (failure)
        logFailure(lcApp, "A call-center update", failure);
    done->finish();
}

void CallCenterTaskQueue::post(Work work)
{
    launchTask(run(std::move(work)));
}
