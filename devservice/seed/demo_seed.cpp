#include "seed/demo_seed.h"

namespace mirvane::devservice {
void seedDemo(Service &) {}
} // namespace mirvane::devservice
