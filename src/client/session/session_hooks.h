#pragma once
#include <functional>

#include <QCoroTask>

namespace mirvane {

// What the session and the REST transport need from subsystems built on top of them
// (the realtime hub and the client UI host). Unset hooks do nothing.
struct SessionHooks {
    // Tear down and start the hub connection again with fresh tokens.
    std::function<QCoro::Task<void>()> restartRealtime;
    // Stop the hub connection.
    std::function<QCoro::Task<void>()> stopRealtime;
    // Reload the client UI (after the stored session was cleared).
    std::function<void()> reloadClientUi;
};

} // namespace mirvane
