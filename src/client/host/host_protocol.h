/*
 * Defines, as Latin-1 literals, the command names, the event names and the kind values inside tray
 * and update payloads that client and host must spell the same way.
 */
#pragma once
#include <QLatin1String>

// Names shared by both sides of the host bridge.
namespace mirvane::hostproto {

// Commands
inline constexpr QLatin1String downloadAttachmentToPath{"download_attachment_to_path"};
// Command names are the first argument of HostServices::invoke.
inline constexpr QLatin1String uploadPresignedPost{"upload_presigned_post"};
inline constexpr QLatin1String openExternalUrl{"open_external_url"};
inline constexpr QLatin1String syncTrayMenuState{"sync_tray_menu_state"};
inline constexpr QLatin1String checkForAppUpdate{"check_for_app_update"};
inline constexpr QLatin1String installAppUpdate{"install_app_update"};

// Events
inline constexpr QLatin1String trayActionEvent{"mirvane://tray-action"};
// Event names are passed to HostServices::listen and come back as the message's "event" field.
inline constexpr QLatin1String updaterProgressEvent{"mirvane://updater-progress"};
inline constexpr QLatin1String deepLinkOpenedEvent{"mirvane://deep-link-opened"};

// Tray action kinds
inline constexpr QLatin1String trayActionSetPresence{"setPresence"};
// Values of the tray action payload's "kind" field.
inline constexpr QLatin1String trayActionLogout{"logout"};

// Update progress kinds
inline constexpr QLatin1String progressStarted{"started"};
// Kinds reported by the update progress payload.
inline constexpr QLatin1String progressChunk{"progress"};
inline constexpr QLatin1String progressFinished{"finished"};
inline constexpr QLatin1String progressError{"error"};

} // namespace mirvane::hostproto
