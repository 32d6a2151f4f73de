/*
 * Builds the device lists shown in the audio settings from the system's devices. It also decides
 * whether microphone access must be requested and whether a stored device id still exists.
 */
#include "client/settings/audio_device_choices.h"

#include "client/i18n/translate.h"

#include <QVariantMap>
#include <algorithm>

namespace mirvane::audiodevices {

QString label(const AudioDeviceInfo &device, const QString &unlabelledKey)
{
    // A label made only of whitespace counts as missing, so the id-based text is used instead.
    if (!device.label.trimmed().isEmpty())
        return device.label;
    QVariantMap params;
    // left(8) of a shorter id is the whole id. An id of "abc" is shown as "abc".
    params.insert(QStringLiteral("value"), device.id.left(8));
    return i18n::translate(unlabelledKey, params);
}

QVariantList choices(const QList<AudioDeviceInfo> &devices, const QString &unlabelledKey)
{
    QVariantList list;
    // The default entry has an empty value, which matches the empty id that isListed always
    // accepts.
    list.append(QVariantMap{{QStringLiteral("value"), QString()},
                            {QStringLiteral("label"), i18n::translate(QStringLiteral("common.default"))}});
    for (const AudioDeviceInfo &device : devices)
        list.append(QVariantMap{{QStringLiteral("value"), device.id},
                                {QStringLiteral("label"), label(device, unlabelledKey)}});
    return list;
}

bool needsAccess(const QList<AudioDeviceInfo> &inputs)
{
    // none_of over an empty list is true, so having no inputs also asks for access.
    return std::none_of(inputs.begin(), inputs.end(),
                        [](const AudioDeviceInfo &input) { return !input.label.trimmed().isEmpty(); });
}

bool isListed(const QList<AudioDeviceInfo> &devices, const QString &id)
{
    // An empty id always counts as listed, because it stands for the system default.
    return id.isEmpty() || std::any_of(devices.begin(), devices.end(),
                                       [&id](const AudioDeviceInfo &device) { return device.id == id; });
}

} // namespace mirvane::audiodevices
