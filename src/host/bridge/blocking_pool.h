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

// co_await onBlockingPool(std::move(work)): runs `work` on the blocking pool; the awaiting
// coroutine continues on its own thread once the work is done.
// Build `work` before the co_await, as a named object: g++ 12 breaks the captures of a
// lambda written inside a co_await expression (its copies are destroyed twice).
template <typename Work>
QCoro::Task<std::invoke_result_t<Work>> onBlockingPool(Work work)
{
    co_return co_await QtConcurrent::run(&hostBlockingPool(), std::move(work));
}

} // namespace mirvane
