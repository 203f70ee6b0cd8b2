/*
 * Builds the services and installs them on one server. cloud_ comes first because contacts,
 * sign-in and account services are constructed with its account().
 */
#include "testserver/LoopbackServices.h"

#include "testserver/MicroblogSite.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

LoopbackServices::LoopbackServices(TestServer& server, Settings settings)
    : cloud_(server),
      contacts_(server, cloud_.account()),
      signIn_(std::move(settings.signIn), std::move(settings.subscriber), cloud_.account()),
      accountServices_(server, cloud_.account()) {
    signIn_.install(server);
    // The callback keeps this object's address and reaches accountServices_ through it.
    signIn_.setCredentialListener([this](const std::string& credential) {
        accountServices_.feedback().acceptToken(credential);
    });
    tencent_.install(server);
    sina_.install(server);
    MicroblogSite::install(server);
    appStore_.install(server);
}

}  // namespace velora::testserver
