/*
 * Runs a function on a new POSIX thread with a chosen stack size and blocks until that thread
 * ends. The function reaches the thread as a void pointer that a trampoline casts back and calls.
 */
#include "host/large_stack_thread.h"

#include <pthread.h>

namespace mirvane::host {

namespace {

void *trampoline(void *arg)
{
    (*static_cast<const std::function<void()> *>(arg))();
    return nullptr;
}

} // namespace

bool runOnThreadWithStack(std::size_t stackBytes, const std::function<void()> &job)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
        return false;
    pthread_t thread;
    const bool created = pthread_attr_setstacksize(&attr, stackBytes) == 0
        && pthread_create(&thread, &attr, &trampoline, const_cast<std::function<void()> *>(&job)) == 0;
    // The attribute object is destroyed on both paths, once the stack-size and create calls are
    // done.
    pthread_attr_destroy(&attr);
    if (!created)
        return false;
    pthread_join(thread, nullptr);
    return true;
}

} // namespace mirvane::host
