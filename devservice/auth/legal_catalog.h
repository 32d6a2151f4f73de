#pragma once

#include <QJsonArray>

namespace mirvane::devservice {

// The agreements offered at registration; the required ones must be accepted in their version.
QJsonArray legalDocuments();

} // namespace mirvane::devservice
