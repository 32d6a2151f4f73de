#pragma once
#include "client/voice/audio_device_source.h"

#include <QVariantList>

// The device choices of the audio settings.
namespace mirvane::audiodevices {

// The device's label, or for an unlabelled one the text of unlabelledKey ("Microphone
// {value}") with the first 8 characters of its id.
QString label(const AudioDeviceInfo &device, const QString &unlabelledKey);
// {value, label} entries: the system default first (value empty, `common.default`), then
// every device in the system's order.
QVariantList choices(const QList<AudioDeviceInfo> &devices, const QString &unlabelledKey);
// No input, or none with a non-blank label: access has to be asked for before listing.
bool needsAccess(const QList<AudioDeviceInfo> &inputs);
// Whether a stored choice is still there; the default (empty) always is.
bool isListed(const QList<AudioDeviceInfo> &devices, const QString &id);

} // namespace mirvane::audiodevices
