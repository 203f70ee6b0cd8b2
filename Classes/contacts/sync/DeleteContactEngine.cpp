/*
 * Wraps a JSON list in begin and end markers, sends it as the step-1 payload and unwraps the reply
 * in the same way. A reply without both markers in order fails the run.
 */
#include "Classes/contacts/sync/DeleteContactEngine.h"

#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr std::string_view kBeginJson = "BEGIN:JSON\n";
constexpr std::string_view kEndJson = "END:JSON";

}  // namespace

void DeleteContactEngine::startWithMSession(std::string session, const std::string& json) {
    // The payload is built before the base class starts the run, since step 1 takes it from
    // sendStr_.
    sendStr_ = std::string(kBeginJson) + json + "\n" + std::string(kEndJson);
    SyncNetworkEngine::startWithMSession(std::move(session));
}

void DeleteContactEngine::start() {
    SyncNetworkEngine::start();
    requestWithTxHTTP(kInit);
}

std::optional<std::string> DeleteContactEngine::jsonOfDeleteReply(std::string_view reply) {
    const std::size_t end = reply.find(kEndJson);
    if (end == std::string_view::npos) return std::nullopt;
    // The begin marker is sought only ahead of the first end marker, so the substring below cannot
    // run past it. "BEGIN:JSON\n{}\nEND:JSON" yields "{}\n", with the newline kept.
    const std::string_view before = reply.substr(0, end);
    const std::size_t begin = before.find(kBeginJson);
    if (begin == std::string_view::npos) return std::nullopt;
    return std::string(before.substr(begin + kBeginJson.size()));
}

void DeleteContactEngine::handleStepOne(std::string reply) {
    if (auto json = jsonOfDeleteReply(reply)) {
        succeed(*json);
    } else {
        fail(kLocalFailure, kDeleteFailed);
    }
}

}  // namespace velora::app
