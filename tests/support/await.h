#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace test {

namespace detail {
template<typename T>
struct AwaitState
{
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
};

template<typename T>
QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            state->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
}
} // namespace detail

// Runs the event loop until the task ends and returns its value or rethrows its failure.
// QCoro::waitFor would hang on a throwing task, and this one also gives up after a deadline.
template<typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    auto driver = detail::drive<T>(std::move(task), state);
    QElapsedTimer clock;
    clock.start();
    while (!state->done) {
        if (clock.elapsed() > timeout.count())
            throw std::runtime_error("test::await timed out");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace test
