#pragma once
#include <QString>
#include <optional>

namespace mirvane {

// The `exp` claim of a JWT (seconds since the Unix epoch), read from the payload
// without checking the signature; none when the payload or the claim is unreadable.
std::optional<double> decodeTokenExpiry(const QString &token);

// Current time in fractional seconds since the Unix epoch.
double currentEpochSeconds();

// True when the token lives for at most minValiditySeconds more (inclusive). A token
// without a readable expiry is never expiring: it is used until the service refuses it.
bool isTokenExpiring(const QString &token, double minValiditySeconds, double nowSeconds);
inline bool isTokenExpiring(const QString &token, double minValiditySeconds = 60)
{
    return isTokenExpiring(token, minValiditySeconds, currentEpochSeconds());
}

} // namespace mirvane
