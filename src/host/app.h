#pragma once

namespace mirvane::host {

// Builds the application context, creates the host (window, tray, client UI) and runs
// the event loop until the application quits.
int run(int argc, char **argv);

} // namespace mirvane::host
