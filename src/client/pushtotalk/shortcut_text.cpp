/*
 * Pure text rules for push-to-talk shortcuts: captureKey classifies one key press and builds the
 * stored form, the modifiers in the fixed order CommandOrControl, Alt, Shift and then the main key
 * from mainKeyText, joined by "+". displayShortcut turns that stored form into the shown one.
 */
#include "client/pushtotalk/shortcut_text.h"

#include <QStringList>
#include <QSysInfo>

namespace mirvane::pushtotalk {

namespace {

// Any key not listed gets an empty name, which mainKeyText treats as unsupported.
QString namedKey(int key)
{
    switch (key) {
    case Qt::Key_Space: return QStringLiteral("Space");
    case Qt::Key_Up: return QStringLiteral("Up");
    case Qt::Key_Down: return QStringLiteral("Down");
    case Qt::Key_Left: return QStringLiteral("Left");
    case Qt::Key_Right: return QStringLiteral("Right");
    case Qt::Key_Escape: return QStringLiteral("Escape");
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Enter");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("Tab"); // Shift+Tab arrives as Backtab
    case Qt::Key_Backspace: return QStringLiteral("Backspace");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_PageUp: return QStringLiteral("PageUp");
    case Qt::Key_PageDown: return QStringLiteral("PageDown");
    default: return {};
    }
}

// A modifier pressed alone arrives as its own key code, which must not become the main key.
bool isModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

} // namespace

QString CaptureOutcome::errorKey() const
{
    switch (kind) {
    case Cancelled: return QStringLiteral("pushToTalk.captureCancelled");
    case NeedsPrimaryKey: return QStringLiteral("pushToTalk.primaryKeyRequired");
    case UnsupportedKey: return QStringLiteral("pushToTalk.unsupportedKey");
    case Captured: return {};
    }
    return {};
}

QString mainKeyText(int key, const QString &text)
{
    // Qt's A–Z and 0–9 codes are contiguous, so the offset gives the character: Key_C is Key_A +
    // 2, giving "C".
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(u'A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar(u'0' + (key - Qt::Key_0)));
    // Key_F12 is Key_F1 + 11, so 11 + 1 gives "F12".
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return u'F' + QString::number(key - Qt::Key_F1 + 1);
    if (QString named = namedKey(key); !named.isEmpty())
        return named;
    // Keys Qt leaves without a code: only a plain ASCII letter or digit in their text counts.
    const QString trimmed = text.trimmed();
    // Only for keys without a Qt code: text " q " trims to "q" and returns "Q", while "é" or "ab"
    // return empty.
    if (key == 0 || key == Qt::Key_unknown) {
        if (trimmed.size() == 1 && trimmed.at(0).unicode() < 128 && trimmed.at(0).isLetterOrNumber())
            return trimmed.toUpper();
    }
    return {};
}

CaptureOutcome captureKey(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    // Meta counts as the CommandOrControl part, like Control.
    const bool control = modifiers & (Qt::ControlModifier | Qt::MetaModifier);
    const bool alt = modifiers & Qt::AltModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    // Escape with a modifier is no cancel: Shift+Escape falls through and is captured as
    // "Shift+Escape".
    if (key == Qt::Key_Escape && !control && !alt && !shift)
        return {CaptureOutcome::Cancelled, {}};
    if (isModifierKey(key))
        return {CaptureOutcome::NeedsPrimaryKey, {}};
    const QString main = mainKeyText(key, text);
    if (main.isEmpty())
        return {CaptureOutcome::UnsupportedKey, {}};
    QStringList parts;
    if (control)
        parts << QStringLiteral("CommandOrControl");
    if (alt)
        parts << QStringLiteral("Alt");
    if (shift)
        parts << QStringLiteral("Shift");
    parts << main;
    // Example: Ctrl+Shift+F12 gives "CommandOrControl+Shift+F12".
    return {CaptureOutcome::Captured, parts.join(u'+')};
}

QString displayShortcut(const QString &shortcut, const QString &platformName)
{
    // A whitespace-only shortcut displays as empty too.
    if (shortcut.trimmed().isEmpty())
        return {};
    const bool mac = platformName.contains(QLatin1String("mac"), Qt::CaseInsensitive);
    // Parts are matched exactly: "CommandOrControl+Alt+A" shows as "Cmd + Option + A" for a mac
    // platform name and "Ctrl + Alt + A" otherwise.
    QStringList parts = shortcut.split(u'+');
    for (QString &part : parts) {
        if (part == QLatin1String("CommandOrControl"))
            part = mac ? QStringLiteral("Cmd") : QStringLiteral("Ctrl");
        else if (part == QLatin1String("Alt") && mac)
            part = QStringLiteral("Option");
    }
    return parts.join(QStringLiteral(" + "));
}

QString currentPlatformName()
{
    return QSysInfo::productType(); // "macos" on macOS, "debian", "windows", ...
}

} // namespace mirvane::pushtotalk
