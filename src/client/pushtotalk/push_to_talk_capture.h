#pragma once
#include <QObject>
#include <QString>

namespace mirvane {

class SettingsStore;

// The push-to-talk block of the audio settings: capture of a new combination from the
// next key press, its display, the reset to the default and the line under it.
// Texts are translation keys (the view translates them, so a language change re-renders
// them), except `statusText`, the registration message as the settings store keeps it.
class PushToTalkCapture final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool capturing READ capturing NOTIFY capturingChanged)
    Q_PROPERTY(QString captureErrorKey READ captureErrorKey NOTIFY captureErrorKeyChanged)
    Q_PROPERTY(QString shortcutDisplay READ shortcutDisplay NOTIFY shortcutDisplayChanged)
    Q_PROPERTY(QString defaultDisplay READ defaultDisplay CONSTANT)
    Q_PROPERTY(QString statusKey READ statusKey NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY statusChanged)
public:
    // platformName decides the display ("Cmd"/"Option" when it contains "mac").
    PushToTalkCapture(SettingsStore &settings, QString platformName, QObject *parent = nullptr);

    bool capturing() const { return m_capturing; }
    QString captureErrorKey() const { return m_captureErrorKey; }
    // The shortcut as shown; empty when none is set (the view shows the unassigned text).
    QString shortcutDisplay() const;
    QString defaultDisplay() const;
    // The line under the shortcut, first that applies: the capture error, "registered",
    // the registration error. statusKey is a translation key; when it is empty statusText
    // (possibly empty too) is the line.
    QString statusKey() const;
    QString statusText() const;
    bool statusIsError() const;

    // Enters capture mode and clears the last capture error.
    Q_INVOKABLE void startCapture();
    // Leaves capture mode (the button lost focus); the capture error stays.
    Q_INVOKABLE void endCapture();
    // One key press while capturing; true when it was taken (always, while capturing).
    Q_INVOKABLE bool captureKey(int key, int modifiers, const QString &text = {});
    // Sets the default combination (the registration follows the setting).
    Q_INVOKABLE void resetShortcut();

signals:
    void capturingChanged();
    void captureErrorKeyChanged();
    void shortcutDisplayChanged();
    void statusChanged();

private:
    void setCapturing(bool capturing);
    void setCaptureErrorKey(const QString &key);
    void onModeChanged();

    SettingsStore &m_settings;
    QString m_platformName;
    bool m_capturing = false;
    QString m_captureErrorKey;
};

} // namespace mirvane
