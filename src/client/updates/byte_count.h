#pragma once
#include <QString>

namespace mirvane {

// "0 B" for anything not finite or not above 0; else B, KB, MB or GB by steps of 1024,
// whole bytes and one decimal above (1536 gives "1.5 KB").
QString formatByteCount(double bytes);

} // namespace mirvane
