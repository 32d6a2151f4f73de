#pragma once
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>

#include <QCoroFuture>
#include <QCoroTask>

namespace mirvane {

// The pool for blocking work of host commands (dialogs, file writes, starting processes),
// kept apart from the global pool so that slow work never starves it.
QThreadPool &hostBlockingPool();

// Runs `work` on the blocking pool and resumes the awaiting coroutine on its own thread.
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onBlockingPool(Work work)
{
    co_return co_await QtConcurrent::run(&hostBlockingPool(), std::move(work));
}

} // namespace mirvane
