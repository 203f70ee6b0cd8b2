/*
 * Ties reply handlers in the client library to the lifetime of one object. All types share a
 * single forwarder, and the set of types tells the destructor which registrations are left to end.
 */
#include "Classes/session/core/ReplyRegistration.h"

#include "CloudClient/int/framework/IClient.h"
#include "Classes/Namespace.h"

namespace velora::app {

ReplyRegistration::ReplyRegistration(Receiver receiver)
    : forwarder_(std::make_shared<Forwarder>(std::move(receiver))) {}

ReplyRegistration::~ReplyRegistration() {
    for (int type : types_) IClient::sharedInstance().unregisterResponseHander(forwarder_, type);
}

void ReplyRegistration::registerFor(int type) {
    IClient::sharedInstance().registerResponseHandler(forwarder_, type);
    // Registering a type twice leaves one entry here.
    types_.insert(type);
}

void ReplyRegistration::unregister(int type) {
    IClient::sharedInstance().unregisterResponseHander(forwarder_, type);
    types_.erase(type);
}

}  // namespace velora::app
