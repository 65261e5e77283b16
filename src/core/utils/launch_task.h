#pragma once

#include <QCoroTask>

#include <utility>

// Runs a task that nobody awaits (a flow started by a button or a key). A failure inside it is
// dropped here: it can neither escape into the event loop nor sit unseen in an orphaned task.
inline void launchTask(QCoro::Task<void> task)
{
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        try {
            co_await std::move(inner);
        } catch (...) {
        }
    }(std::move(task));
}
