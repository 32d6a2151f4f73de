/*
 * Backs the push-to-talk settings block: key presses go through pushtotalk::captureKey into the
 * settings store, and the display and status line are derived from the store on each read. Store
 * changes are relayed as this object's notify signals. Its own state is the capturing flag and the
 * last capture error key, whose setters emit only on a real change.
 */
#include "client/pushtotalk/push_to_talk_capture.h"

#include "client/pushtotalk/shortcut_text.h"
#include "client/state/settings_store.h"

namespace mirvane {

PushToTalkCapture::PushToTalkCapture(SettingsStore &settings, QString platformName, QObject *parent)
    : QObject(parent), m_settings(settings), m_platformName(std::move(platformName))
{
    connect(&settings, &SettingsStore::pushToTalkShortcutChanged, this, &PushToTalkCapture::shortcutDisplayChanged);
    connect(&settings, &SettingsStore::pushToTalkRegistrationStatusChanged, this, &PushToTalkCapture::statusChanged);
    connect(&settings, &SettingsStore::pushToTalkRegistrationErrorChanged, this, &PushToTalkCapture::statusChanged);
    // Leaving push-to-talk mode must also end a capture, so this goes through onModeChanged rather
    // than straight to a signal.
    connect(&settings, &SettingsStore::voiceActivationModeChanged, this, &PushToTalkCapture::onModeChanged);
}

QString PushToTalkCapture::shortcutDisplay() const
{
    return pushtotalk::displayShortcut(m_settings.pushToTalkShortcut(), m_platformName);
}

QString PushToTalkCapture::defaultDisplay() const
{
    return pushtotalk::displayShortcut(QString::fromLatin1(pushtotalk::defaultShortcut), m_platformName);
}

QString PushToTalkCapture::statusKey() const
{
    // A capture error outranks the registration state, so it shows even while the shortcut is
    // registered.
    if (!m_captureErrorKey.isEmpty())
        return m_captureErrorKey;
    if (m_settings.pushToTalkRegistrationStatus() == QLatin1String("registered"))
        return QStringLiteral("settings.audio.pushToTalkRegistered");
    return {};
}

QString PushToTalkCapture::statusText() const
{
    // Only one line is shown: when a key applies, the raw registration message is suppressed.
    if (!statusKey().isEmpty())
        return {};
    const QString status = m_settings.pushToTalkRegistrationStatus();
    if (status == QLatin1String("unsupported") || status == QLatin1String("error"))
        return m_settings.pushToTalkRegistrationError();
    return {};
}

bool PushToTalkCapture::statusIsError() const
{
    if (!m_captureErrorKey.isEmpty())
        return true;
    return statusKey().isEmpty() && !statusText().isEmpty();
}

void PushToTalkCapture::startCapture()
{
    setCaptureErrorKey({});
    setCapturing(true);
}

void PushToTalkCapture::endCapture() { setCapturing(false); }

bool PushToTalkCapture::captureKey(int key, int modifiers, const QString &text)
{
    if (!m_capturing)
        return false;
    const pushtotalk::CaptureOutcome outcome =
        pushtotalk::captureKey(key, Qt::KeyboardModifiers::fromInt(modifiers), text);
    // Set for every outcome: Captured yields an empty key and so clears an earlier error, while
    // NeedsPrimaryKey and UnsupportedKey keep capturing with their message showing.
    setCaptureErrorKey(outcome.errorKey());
    switch (outcome.kind) {
    case pushtotalk::CaptureOutcome::Cancelled:
        setCapturing(false);
        break;
    case pushtotalk::CaptureOutcome::Captured:
        // The store's change signal reaches shortcutDisplayChanged through the constructor's
        // connection.
        m_settings.setPushToTalkShortcut(outcome.shortcut);
        setCapturing(false);
        break;
    case pushtotalk::CaptureOutcome::NeedsPrimaryKey:
    case pushtotalk::CaptureOutcome::UnsupportedKey:
        break;
    }
    return true;
}

void PushToTalkCapture::resetShortcut()
{
    m_settings.setPushToTalkShortcut(QString::fromLatin1(pushtotalk::defaultShortcut));
}

void PushToTalkCapture::setCapturing(bool capturing)
{
    if (m_capturing == capturing)
        return;
    m_capturing = capturing;
    emit capturingChanged();
}

void PushToTalkCapture::setCaptureErrorKey(const QString &key)
{
    if (m_captureErrorKey == key)
        return;
    m_captureErrorKey = key;
    emit captureErrorKeyChanged();
    // statusKey and statusIsError read the error key, hence statusChanged as well.
    emit statusChanged();
}

void PushToTalkCapture::onModeChanged()
{
    // Only a mode other than push-to-talk ends the capture and drops its error.
    if (m_settings.voiceActivationMode() == QLatin1String("push-to-talk"))
        return;
    setCapturing(false);
    setCaptureErrorKey({});
}

} // namespace mirvane
