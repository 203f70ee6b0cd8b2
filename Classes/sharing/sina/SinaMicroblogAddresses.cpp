/*
 * Builds the OAuth and API addresses by appending fixed version 2 paths to the settings' host.
 * Each path brings its own leading slash, so the host is expected to end without one.
 */
#include "Classes/sharing/sina/SinaMicroblogAddresses.h"

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/Namespace.h"

namespace velora::app {

std::string SinaMicroblogAddresses::apiHost() { return MicroblogSettings::shared().sinaHttpsHost(); }
std::string SinaMicroblogAddresses::authorizePage() { return apiHost() + "/2/oauth2/authorize"; }
std::string SinaMicroblogAddresses::accessTokenEndpoint() { return apiHost() + "/2/oauth2/access_token"; }
std::string SinaMicroblogAddresses::apiBase() { return apiHost() + "/2/"; }
std::string SinaMicroblogAddresses::oauthDirectory() { return apiHost() + "/2/oauth2/"; }

}  // namespace velora::app
