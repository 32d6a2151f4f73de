/*
 * Parses shortcut text such as "CmdOrCtrl+Shift+F12" into modifier flags and one main key. It then
 * maps that key to an X keysym for key grabs, or to the portal's trigger text. Letters, digits and
 * F-keys follow fixed rules; all other keys come from the namedKeys table, which holds both forms.
 */
#include "host/shortcuts/accelerator.h"

#include <QHash>
#include <QStringList>

#include <X11/keysym.h>

namespace mirvane::host {

namespace {

// The named main keys with their keysyms and their names in the portal's trigger form.
struct NamedKey {
    std::uint32_t keysym;
    const char *portalName;
};

const QHash<QString, NamedKey> &namedKeys()
{
    // Built once, on first use. The lookup is case-sensitive, so "space" is not a key name.
    static const QHash<QString, NamedKey> keys{
        {QStringLiteral("Space"), {XK_space, "space"}},
        {QStringLiteral("Up"), {XK_Up, "Up"}},
        {QStringLiteral("Down"), {XK_Down, "Down"}},
        {QStringLiteral("Left"), {XK_Left, "Left"}},
        {QStringLiteral("Right"), {XK_Right, "Right"}},
        {QStringLiteral("Escape"), {XK_Escape, "Escape"}},
        {QStringLiteral("Enter"), {XK_Return, "Return"}},
        {QStringLiteral("Tab"), {XK_Tab, "Tab"}},
        {QStringLiteral("Backspace"), {XK_BackSpace, "BackSpace"}},
        {QStringLiteral("Delete"), {XK_Delete, "Delete"}},
        {QStringLiteral("Home"), {XK_Home, "Home"}},
        {QStringLiteral("End"), {XK_End, "End"}},
        {QStringLiteral("PageUp"), {XK_Prior, "Prior"}},
        {QStringLiteral("PageDown"), {XK_Next, "Next"}},
    };
    return keys;
}

// 1..24 for "F1".."F24", 0 otherwise.
int functionKeyNumber(const QString &key)
{
    if (key.size() < 2 || key.size() > 3 || key.at(0) != u'F')
        return 0;
    bool ok = false;
    const int number = key.mid(1).toInt(&ok);
    // The leading-zero check rejects "F01" and "F012"; "F25" and "F0" fail the range.
    return ok && number >= 1 && number <= 24 && key.at(1) != u'0' ? number : 0;
}

bool isLetterOrDigit(const QString &key)
{
    if (key.size() != 1)
        return false;
    const char16_t c = key.at(0).unicode();
    // Only upper-case ASCII letters count, so parse rejects "a".
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

} // namespace

std::optional<Accelerator> Accelerator::parse(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'+');
    if (parts.isEmpty())
        return std::nullopt;
    Accelerator accelerator;
    // Every part but the last must be a modifier, in any order and with repeats allowed;
    // "Ctrl+Hyper+A" fails on Hyper.
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        if (part == QLatin1String("CommandOrControl") || part == QLatin1String("CmdOrCtrl") ||
            part == QLatin1String("Control") || part == QLatin1String("Ctrl"))
            accelerator.control = true;
        else if (part == QLatin1String("Alt"))
            accelerator.alt = true;
        else if (part == QLatin1String("Shift"))
            accelerator.shift = true;
        else if (part == QLatin1String("Super") || part == QLatin1String("Meta"))
            accelerator.super = true;
        else
            return std::nullopt;
    }
    // A trailing "+" leaves an empty last part that no rule accepts, so "Ctrl+" fails.
    accelerator.key = parts.last().trimmed();
    if (isLetterOrDigit(accelerator.key) || functionKeyNumber(accelerator.key) || namedKeys().contains(accelerator.key))
        return accelerator;
    return std::nullopt;
}

std::uint32_t Accelerator::keysym() const
{
    if (isLetterOrDigit(key)) {
        const char16_t c = key.at(0).unicode();
        // X keysyms for a..z, 0..9 and F1..F24 are consecutive. So "C" gives XK_a + 2, the
        // lower-case c keysym, and "F12" below gives XK_F1 + 11.
        return c >= u'A' && c <= u'Z' ? XK_a + (c - u'A') : XK_0 + (c - u'0');
    }
    if (const int number = functionKeyNumber(key))
        return XK_F1 + std::uint32_t(number - 1);
    return namedKeys().value(key).keysym;
}

QString Accelerator::portalTrigger() const
{
    QStringList parts;
    if (control)
        parts << QStringLiteral("CTRL");
    if (alt)
        parts << QStringLiteral("ALT");
    if (shift)
        parts << QStringLiteral("SHIFT");
    if (super)
        parts << QStringLiteral("LOGO");
    // Example: control, shift and key "A" give "CTRL+SHIFT+a"; "PageUp" gives the table's "Prior".
    if (isLetterOrDigit(key))
        parts << key.toLower();
    else if (functionKeyNumber(key))
        parts << key;
    else
        parts << QString::fromLatin1(namedKeys().value(key).portalName);
    return parts.join(u'+');
}

} // namespace mirvane::host
