#pragma once

#include "Classes/contacts/sync/SyncNetworkEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The query run: the cloud contacts as the JSON text of the step-1 reply
// ("contactList"), without progress.
class QueryContactsEngine : public SyncNetworkEngine {
public:
    static constexpr const char* kQueryFailed = "对不起，查询失败";

    QueryContactsEngine() : SyncNetworkEngine(kQuery, {}) {}

    void start() override;
    // The text between "BEGIN:JSON\n" and a final "\nEND:JSON"; none without them.
    static std::optional<std::string> jsonOfQueryReply(std::string_view reply);

protected:
    std::string_view stepOnePayload() const override { return {}; }
    void handleStepOne(std::string reply) override;
};

}  // namespace velora::app
