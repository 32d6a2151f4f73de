#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>

namespace mirvane {

// "Deniz is typing…", two names, or a count, from the typing entries of one channel or
// conversation ({displayName, username}); empty when nobody types.
QString typingLineOf(const QList<QJsonObject> &entries);

} // namespace mirvane
