/*
 * Finds out whether the session may end and answers through one of two callbacks. start either
 * confirms at once or registers for the reply and posts the request; the reply and a failed post
 * both go through replied, which unregisters before it calls back.
 */
#include "Classes/shell/settings/ServerSignOut.h"

#include <utility>

#include "CloudClient/int/framework/IClient.h"
#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/signin/SignOutRequest.h"
#include "Classes/Namespace.h"

namespace velora::app {

ServerSignOut::ServerSignOut(std::function<void()> confirmed, std::function<void()> refused)
    : confirmed_(std::move(confirmed)),
      refused_(std::move(refused)),
      replies_([this](const DictRef&, int type, int status) { replied(type, status); }) {}

bool ServerSignOut::needsServer(const AppContextManagement& session) {
    return session.online() != "0" && session.guestUser() != "0";
}

void ServerSignOut::start() {
    const AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    if (!needsServer(session)) return confirmed_();
    // Registered before the post, so that no reply can come while nothing listens.
    replies_.registerFor(SignOutRequest::kType);
    const int posted = IClient::sharedInstance().postRequest(SignOutRequest::fields(session), SignOutRequest::kType);
    // A failed post takes the path of a refusal, which also undoes the registration.
    if (posted != 0) replied(SignOutRequest::kType, posted);
}

void ServerSignOut::replied(int type, int status) {
    if (type != SignOutRequest::kType) return;
    replies_.unregister(SignOutRequest::kType);
    if (status == 0) return confirmed_();
    refused_();
}

}  // namespace velora::app
