// The settings dialog ("Control center") and the objects of its tabs.
#include "client/client_services.h"

#include "client/api/json_read.h"
#include "client/api/presigned_upload.h"
#include "client/settings/app_settings.h"
#include "client/settings/audio_settings.h"
#include "client/settings/control_centre.h"
#include "client/settings/control_centre_tabs.h"
#include "client/settings/profile_settings.h"
#include "client/settings/server_mention_setting.h"
#include "client/session/session_services.h"
#include "client/state/auth_store.h"
#include "client/state/friends_store.h"
#include "client/state/toast_store.h"
#include "client/state/workspace_store.h"
#include "client/api/rest_client.h"

namespace mirvane {

void ClientServices::createSettingsDialog(SettingsStore &settings)
{
    RestClient &rest = m_session.rest();
    m_controlCentre = std::make_unique<ControlCentre>(*m_workspace);
    // The upload callback captures the network manager's pointer as it stands now, so
    // m_uploadNetwork must already be created before this runs.
    m_profileSettings = std::make_unique<ProfileSettings>(ProfileSettingsDependencies{
        rest, *m_auth, *m_friends, *m_toasts,
        [network = m_uploadNetwork.get()](UploadSession session, QString path, QString fileName) {
            return uploadViaPresignedPost(*network, std::move(session), std::move(path), std::move(fileName));
        }});
    m_serverMentions = std::make_unique<ServerMentionSetting>(ServerMentionSettingDependencies{
        rest, *m_workspace, *m_toasts,
        [auth = m_auth.get()] { return auth->user() ? json::text(*auth->user(), u"id") : QString(); }});
    // The audio and app tabs are handed the control centre as well as the toasts; AppSettings also
    // receives the host, which may be null.
    m_audioSettings = std::make_unique<AudioSettings>(AudioSettingsDependencies{settings, *m_toasts, *m_controlCentre});
    m_appSettings = std::make_unique<AppSettings>(m_host, *m_toasts, *m_controlCentre);

    ControlCentre *centre = m_controlCentre.get();
    ProfileSettings *profile = m_profileSettings.get();
    // The name field starts from the user's name whenever the profile tab comes up.
    const auto refillProfile = [centre, profile] {
        // Refills only when the profile tab is the one shown, whether the dialog has just opened
        // or the tab has just switched.
        if (centre->shows(controlcentre::profileTab))
            profile->refill();
    };
    // The profile object is the connection's context, so the refill stops if it is destroyed
    // first.
    connect(centre, &ControlCentre::openChanged, profile, refillProfile);
    connect(centre, &ControlCentre::tabChanged, profile, refillProfile);
    // The dialog belongs to the signed-in session.
    connect(m_auth.get(), &AuthStore::isAuthenticatedChanged, centre, [centre, auth = m_auth.get()] {
        // Closes the dialog on sign-out; a change to signed in leaves it alone.
        if (!auth->isAuthenticated())
            centre->close();
    });
}

} // namespace mirvane
