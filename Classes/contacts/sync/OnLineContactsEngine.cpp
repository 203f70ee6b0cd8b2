/*
 * Asks the server for the number of cloud contacts and passes the answer to a weakly held
 * delegate. start() pins the delegate, builds the request and sends it; the reply or the failure
 * comes back through the request callbacks, and both end in finish(), which undoes what start()
 * set up. The session has to be stored before start(), since the address is built from it there.
 */
#include "Classes/contacts/sync/OnLineContactsEngine.h"

#include "Classes/contacts/sync/ContactSyncSettings.h"
#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "formats/json/StdJsonParser.h"
#include "platform/foundation/PercentEscapes.h"
#include "Classes/Namespace.h"

namespace velora::app {

void OnLineContactsEngine::startWithMSession(std::string session) {
    zenlink_session_ = std::move(session);
    start();
}

std::string OnLineContactsEngine::countAddress(const std::string& session) {
    const std::string address = ContactSyncSettings::shared().baseAddress() + kCountPath +
                                SyncNetworkEngine::kFrom +
                                "&platform=zenlink&action=queryContactCount&user_id=&client_id=1&version=" +
                                SyncNetworkEngine::kVersion + "&zenlink_session=" + session;
    return PercentEscapes::escape(address);
}

void OnLineContactsEngine::start() {
    // Kept as a separate pointer so that finish() releases this very object even if setDelegate is
    // called during the exchange.
    heldDelegate_ = delegate();
    postData(heldDelegate_);
    request_ = makeRequest(countAddress(zenlink_session_), "GET", weak_from_this());
    // Set before the request is checked, because the failure path runs finish() at once and has to
    // leave the flag false.
    isRunning_ = true;
    if (!request_) {
        httpRequestFail(1);
        return;
    }
    request_->start();
}

OnLineContactsEngine::CountReply OnLineContactsEngine::readCountReply(std::string_view reply) {
    const Value parsed = formats::json::StdJsonParser::JSONValue(Value(reply));
    const DictRef object = parsed.isDict() ? parsed.dict() : nullptr;
    if (object && object->get("error_code").isNull()) {
        return {true, std::to_string(object->get("contact_count").intValue()), 0, {}};
    }
    // A reply that is no JSON object still counts as a failure, with code 0 and no message.
    if (!object) return {false, {}, 0, {}};
    return {false, {}, object->get("error_code").intValue(), SyncNetworkEngine::changeToString(object->get("error_message")).value_or("")};
}

void OnLineContactsEngine::httpRequestFinish(const Bytes& reply) {
    const CountReply answer = readCountReply(textOfReply(reply).value_or(""));
    if (auto listener = delegate()) {
        if (answer.succeeded) {
            listener->contactCountSucess(answer.count);
        } else {
            listener->contactCountFail(answer.code, answer.message);
        }
    }
    finish();
}

void OnLineContactsEngine::httpRequestFail(unsigned) {
    if (auto listener = delegate()) listener->contactCountFail(kNetworkFailure, kCheckNetwork);
    finish();
}

void OnLineContactsEngine::finish() {
    postFinished(heldDelegate_);
    heldDelegate_.reset();
    isRunning_ = false;
}

}  // namespace velora::app
