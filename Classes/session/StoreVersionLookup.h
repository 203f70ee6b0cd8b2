#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "transport/Forward.h"
#include "transport/TxHTTPRequestDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// One asynchronous query of the version the store publishes, at the address
// of VersionCheckSettings, for a screen's update check. The completion gets
// the published version (Common::publishedVersion, empty for an unreadable
// reply), or nothing when the request failed; after cancel() it is not
// called. Main thread, where the transport delivers the outcome.
class StoreVersionLookup : public velora::transport::TxHTTPRequestDelegate,
                           public std::enable_shared_from_this<StoreVersionLookup> {
public:
    using Completion = std::function<void(const std::optional<std::string>& published)>;

    static std::shared_ptr<StoreVersionLookup> start(Completion completion);
    ~StoreVersionLookup() override;

    void cancel();
    // Whether the main bundle's "CFBundleVersion" differs from the text in any way.
    static bool isOtherThanOwnVersion(const std::string& published);

    void requestFinished(velora::transport::TxHTTPRequest& request) override;
    void requestFailed(velora::transport::TxHTTPRequest& request) override;

private:
    explicit StoreVersionLookup(Completion completion) : completion_(std::move(completion)) {}

    Completion completion_;
    velora::transport::TxHTTPRequestRef request_;

    void finish(const std::optional<std::string>& published);
};

}  // namespace velora::app
