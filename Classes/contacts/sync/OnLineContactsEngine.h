#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Classes/contacts/sync/HttpRequest.h"
#include "Classes/contacts/sync/OnLineContactsEngineDelegate.h"
#include "Classes/contacts/sync/SuperNetworkEngine.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The query of the cloud contact count: one GET without retries, answered
// as JSON. The delegate is not owned but held for the length of the
// exchange. Made with std::make_shared; main thread.
class OnLineContactsEngine : public SuperNetworkEngine,
                             public HttpRequestDelegate,
                             public std::enable_shared_from_this<OnLineContactsEngine> {
public:
    static constexpr const char* kCountPath = "/zenlink_api.php?";
    static constexpr const char* kCheckNetwork = "请检查网络连接";
    static constexpr std::int32_t kNetworkFailure = -1;

    struct CountReply {
        bool succeeded;
        std::string count;  // decimal text, on success
        std::int32_t code;
        std::string message;
    };

    std::shared_ptr<OnLineContactsEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OnLineContactsEngineDelegate> delegate) { delegate_ = std::move(delegate); }

    void startWithMSession(std::string session);
    void start();
    bool isRunning() const { return isRunning_; }
    void setRunState(bool running) { isRunning_ = running; }
    // The address of the query for the session, percent-escaped.
    static std::string countAddress(const std::string& session);
    static CountReply readCountReply(std::string_view reply);

    void httpRequestFinish(const Bytes& reply) override;
    void httpRequestFail(unsigned flag) override;

    const HttpRequestRef& request() const { return request_; }

private:
    std::weak_ptr<OnLineContactsEngineDelegate> delegate_;
    HttpRequestRef request_;
    std::atomic<bool> isRunning_{false};
    std::string zenlink_session_;
    std::shared_ptr<void> heldDelegate_;

    void finish();
};

}  // namespace velora::app
