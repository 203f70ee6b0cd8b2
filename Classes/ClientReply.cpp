/*
 * Turns the client's callback interface into one blocking call: a waiter is registered for the
 * type, the request is posted, and the main run loop is pumped until the waiter is called or the
 * patience ends.
 */
#include "Classes/ClientReply.h"

#include <chrono>

#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/RunLoop.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr auto kReplyPatience = std::chrono::seconds(30);

class ReplyWaiter : public ICloudProtocolUI {
public:
    std::shared_ptr<ClientReply> reply = std::make_shared<ClientReply>();
    bool arrived = false;
    void handleResponse(const DictRef& dict, int, int replyStatus) override {
        // A null dictionary keeps the empty one made with the reply.
        if (dict) reply->dict = dict;
        reply->status = replyStatus;
        arrived = true;
    }
};

}  // namespace

std::shared_ptr<ClientReply> ClientReply::post(const DictRef& input, int type) {
    auto waiter = std::make_shared<ReplyWaiter>();
    IClient& client = IClient::sharedInstance();
    client.registerResponseHandler(waiter, type);
    // Registration comes first, so a reply told during the post is not missed. A non-zero result
    // skips the wait.
    if (client.postRequest(input, type) == 0) RunLoop::main().runUntil([&] { return waiter->arrived; }, kReplyPatience);
    // Also done after a timeout, when a reply may still be on its way.
    client.unregisterResponseHander(waiter, type);
    return waiter->reply;
}

}  // namespace velora::app
