#pragma once

#include "core/logging/failure_log.h"
#include "core/logging/log_categories.h"

#include <QCoroTask>

#include <exception>
#include <utility>

// Runs a task that nobody awaits (a flow started by a button or a key). A failure inside it stops
// here, logged: it can neither escape into the event loop nor sit unseen in an orphaned task.
inline void launchTask(QCoro::Task<void> task)
{
    [](QCoro::Task<void> inner) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await std::move(inner);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            logFailure(lcApp, "A task started from the screen", failure);
    }(std::move(task));
}
