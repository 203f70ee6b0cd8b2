/*
 * Swaps an armed failure in for a list body, then hands the result to held_, which decides when it
 * goes out.
 */
#include "testserver/ListReplySwitches.h"

#include "testserver/XmlReply.h"

namespace velora::testserver {

bool ListReplySwitches::isListRequest(const std::string& rootName) {
    return rootName == "getContentInfosByType" || rootName == "getAllContentInfosBySuffix";
}

void ListReplySwitches::failNext(int resultCode) {
    std::lock_guard lock(mutex_);
    failure_ = resultCode;
}

void ListReplySwitches::reply(httplib::Response& response, std::string body) {
    {
        std::lock_guard lock(mutex_);
        if (failure_) body = XmlReply::failure(*failure_, "list failed");
        // Cleared under the same lock that read it, so one failNext() spoils a single reply.
        failure_.reset();
    }
    held_.reply(response, std::move(body), "text/xml");
}

}  // namespace velora::testserver
