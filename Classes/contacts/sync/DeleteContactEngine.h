#pragma once

#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The delete run: the cloud contacts whose ids the JSON list names removed;
// the JSON text of the step-1 reply reports the outcome.
class DeleteContactEngine : public SyncNetworkEngine {
public:
    static constexpr const char* kDeleteFailed = "删除联系人失败";

    DeleteContactEngine() : SyncNetworkEngine(kDelete, {}) {}

    using SyncNetworkEngine::startWithMSession;
    // Frames the JSON text as the step-1 payload, then starts.
    void startWithMSession(std::string session, const std::string& json);
    void start() override;
    const std::string& sendStr() const { return sendStr_; }
    // The text after "BEGIN:JSON\n" up to the first "END:JSON"; none without them.
    static std::optional<std::string> jsonOfDeleteReply(std::string_view reply);

protected:
    std::string_view stepOnePayload() const override { return sendStr_; }
    void handleStepOne(std::string reply) override;

private:
    std::string sendStr_;
};

}  // namespace velora::app
