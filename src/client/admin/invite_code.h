#pragma once
#include <QString>

// Invite codes as users paste them: a bare code, a web link or an app link.
namespace mirvane::inviteCode {

// The trimmed text; when it holds "invite/" (any case) followed by at least one character
// that is not "/", "?" or "#", that run of characters. Query and fragment are ignored.
QString normalise(const QString &text);

// The shareable link: website base, "/", language ("en" or "tr"), "/invite/", the code.
QString link(const QString &websiteBase, const QString &language, const QString &code);

} // namespace mirvane::inviteCode
