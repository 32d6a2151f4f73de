/*
 * Gives the host one shared QThreadPool, created on first use and kept until exit.
 */
#include "host/bridge/blocking_pool.h"

namespace mirvane {

QThreadPool &hostBlockingPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace mirvane
