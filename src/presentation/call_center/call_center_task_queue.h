#pragma once

#include <QCoroTask>
#include <QFuture>

#include <functional>

// Work items that run one after another, each starting when the previous one ended. A failing
// item's failure is logged and dropped; the next item runs all the same.
class CallCenterTaskQueue
{
public:
    using Work = std::function<QCoro::Task<>()>;

    // Completes when the item has run (never throws).
    QCoro::Task<> run(Work work);
    // Queues the item without waiting for it.
    void post(Work work);

private:
    QFuture<void> m_tail;
};
