#pragma once

#include <optional>

namespace mirvane::devservice {
struct Options;
// Runs --generate-update-key or --sign-update when asked; the exit code, or nothing to serve on.
std::optional<int> runUpdateTool(const Options &options);
} // namespace mirvane::devservice
