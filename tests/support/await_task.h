#pragma once
// Runs a coroutine to completion from a test, giving up after a time limit.
#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

#include <QCoroTask>

namespace mirvane::test {

template<typename T>
struct AwaitState {
    std::optional<T> result;
    QEventLoop loop;
};

template<typename T>
QCoro::Task<void> finishInto(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    state->result.emplace(co_await std::move(task));
    state->loop.quit();
}

// None when the task did not finish within timeoutMs (e.g. it waits forever).
template<typename T>
std::optional<T> awaitTask(QCoro::Task<T> task, int timeoutMs = 5000)
{
    auto state = std::make_shared<AwaitState<T>>();
    finishInto(std::move(task), state);
    if (!state->result) {
        QTimer::singleShot(timeoutMs, &state->loop, &QEventLoop::quit);
        state->loop.exec();
    }
    return std::move(state->result);
}

inline QCoro::Task<bool> completion(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return true;
}

// False when the task did not finish within timeoutMs.
inline bool awaitTask(QCoro::Task<void> task, int timeoutMs = 5000)
{
    return awaitTask(completion(std::move(task)), timeoutMs).has_value();
}

} // namespace mirvane::test
