#pragma once

#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// The Sina client's addresses on the API host of the settings' server set,
// read at each call so that a change of set applies to the next exchange.
// Thread-safe.
class SinaMicroblogAddresses {
public:
    static std::string apiHost();
    // "/2/oauth2/authorize" below the API host.
    static std::string authorizePage();
    static std::string accessTokenEndpoint();
    // Ends in "/"; callers give the rest of the path.
    static std::string apiBase();
    static std::string oauthDirectory();
};

}  // namespace velora::app
