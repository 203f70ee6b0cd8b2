/*
 * Fetches the cloud contacts by starting the two-step run at step 0 straight away and cutting the
 * JSON text out of the step-1 reply.
 */
#include "Classes/contacts/sync/QueryContactsEngine.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kQueryBeginJson = "BEGIN:JSON\n";
constexpr std::string_view kQueryEndJson = "\nEND:JSON";

}  // namespace

void QueryContactsEngine::start() {
    SyncNetworkEngine::start();
    requestWithTxHTTP(kInit);
}

std::optional<std::string> QueryContactsEngine::jsonOfQueryReply(std::string_view reply) {
    const std::size_t begin = reply.find(kQueryBeginJson);
    if (begin == std::string_view::npos || !reply.ends_with(kQueryEndJson)) return std::nullopt;
    const std::size_t from = begin + kQueryBeginJson.size();
    const std::size_t to = reply.size() - kQueryEndJson.size();
    // The two markers can share one line break: "BEGIN:JSON\nEND:JSON" has 19 characters, so from
    // is 11 and to is 10, and the result is empty text rather than none.
    return from <= to ? std::string(reply.substr(from, to - from)) : std::string();
}

void QueryContactsEngine::handleStepOne(std::string reply) {
    if (auto json = jsonOfQueryReply(reply)) {
        succeed(*json);
    } else {
        fail(kLocalFailure, kQueryFailed);
    }
}

}  // namespace velora::app
