/*
 * Holds back chosen replies until a test releases them. hold sets which root name and body text to
 * match, and apply passes each matching reply to held_.
 */
#include "testserver/RootReplyHold.h"

namespace velora::testserver {

void RootReplyHold::hold(std::string rootName, std::string bodyPart) {
    std::lock_guard lock(mutex_);
    rootName_ = std::move(rootName);
    bodyPart_ = std::move(bodyPart);
    held_.hold();
}

void RootReplyHold::release() {
    std::lock_guard lock(mutex_);
    rootName_.reset();
    held_.release();
}

void RootReplyHold::apply(const std::string& rootName, httplib::Response& response) {
    {
        std::lock_guard lock(mutex_);
        // An empty body is a reply that streams on its own (a held list).
        if (rootName_ != rootName || response.body.empty()) return;
        if (response.body.find(bodyPart_) == std::string::npos) return;
    }
    const std::string contentType = response.get_header_value("Content-Type");
    std::string body = std::move(response.body);
    response.body.clear();
    // Runs after the lock's block has ended, so hold() and release() on other threads need not
    // wait for this call.
    held_.reply(response, std::move(body), contentType.c_str());
}

}  // namespace velora::testserver
