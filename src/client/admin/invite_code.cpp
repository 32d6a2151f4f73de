/*
 * Pulls an invite code out of pasted text and builds the shareable link around a code.
 */
#include "client/admin/invite_code.h"

namespace mirvane::inviteCode {

QString normalise(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QString marker = QStringLiteral("invite/");
    qsizetype from = 0;
    while ((from = trimmed.indexOf(marker, from, Qt::CaseInsensitive)) >= 0) {
        const qsizetype start = from + marker.size();
        qsizetype end = start;
        while (end < trimmed.size() && trimmed[end] != u'/' && trimmed[end] != u'?' && trimmed[end] != u'#')
            ++end;
        if (end > start)
            return trimmed.mid(start, end - start);
        // An "invite/" with nothing usable after it is skipped and the search goes on past it:
        // "invite//invite/xyz" finds the marker at 0, stops at once on "/", then finds it at 8 and
        // yields "xyz".
        from = start;
    }
    return trimmed;
}

QString link(const QString &websiteBase, const QString &language, const QString &code)
{
    QString base = websiteBase;
    while (base.endsWith(u'/'))
        base.chop(1);
    // Trailing slashes are cut from the base so the link has a single "/", and the code is
    // normalised again so a pasted full link yields just its code.
    return base + u'/' + language + QStringLiteral("/invite/") + normalise(code);
}

} // namespace mirvane::inviteCode
