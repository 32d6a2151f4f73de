#pragma once
#include <cstddef>
#include <functional>

namespace mirvane::host {

// Runs job on a new thread with a stack of stackBytes and waits for it to end.
// Returns false (without running job) when such a thread cannot be created.
bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()> &job);

} // namespace mirvane::host
