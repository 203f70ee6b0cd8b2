/*
 * Keeps a locked list of objects alive during exchanges and builds, but does not start, the
 * requests the engines send.
 */
#include "Classes/contacts/sync/SuperNetworkEngine.h"

#include <algorithm>

#include "platform/foundation/TextEncoding.h"
#include "Classes/Namespace.h"

namespace velora::app {

void SuperNetworkEngine::postData(std::shared_ptr<void> object) {
    if (!object) return;
    std::lock_guard lock(mutex_);
    held_.push_back(std::move(object));
}

void SuperNetworkEngine::postFinished(const std::shared_ptr<void>& object) {
    if (!object) return;
    std::lock_guard lock(mutex_);
    // Holds are counted by repetition: an object posted twice and finished once stays in the list
    // once. The match is by address, so pass the same pointer to both calls. The caller's pointer
    // keeps the object alive during the erase.
    auto found = std::find(held_.begin(), held_.end(), object);
    if (found != held_.end()) held_.erase(found);
}

HttpRequestRef SuperNetworkEngine::makeRequest(const std::string& address, const std::string& method,
                                               std::weak_ptr<HttpRequestDelegate> delegate) {
    auto url = Url::parse(address);
    if (!url) return nullptr;
    auto request = std::make_shared<HttpRequest>(std::move(*url));
    request->setDelegate(std::move(delegate));
    request->setHTTPMethod(method);
    request->setValueForHTTPHeaderField(kContentType, kContentTypeHeader);
    return request;
}

std::optional<std::string> SuperNetworkEngine::textOfReply(const Bytes& reply) {
    return TextEncoding::decode(reply, TextEncoding::kUtf8);
}

}  // namespace velora::app
