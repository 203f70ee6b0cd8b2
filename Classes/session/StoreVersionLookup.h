#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Namespace.h"

namespace velora::app {

// One asynchronous query of the version the store publishes, at the address
// of VersionCheckSettings, for a screen's update check. The completion gets
// the published version (publishedVersion, empty for an unreadable reply), or nothing when the request failed; after cancel() it is not
// called. Main thread, where the transport delivers the outcome.
class StoreVersionLookup {
public:
    using Completion = std::function<void(const std::optional<std::string>& published)>;

    static std::shared_ptr<StoreVersionLookup> start(Completion completion);
    ~StoreVersionLookup();

    void cancel();
    // Whether the main bundle's "CFBundleVersion" differs from the text in any way.
    static bool isOtherThanOwnVersion(const std::string& published);
    // The "version" text of the last of the lookup reply's "results"; empty
    // for a reply without one (not JSON, no list, a version that is no text).
    static std::string publishedVersion(const std::optional<std::string>& reply);

private:
    // Hears the request, so that screens including this header see no transport.
    class Replies;

    explicit StoreVersionLookup(Completion completion);

    Completion completion_;
    const std::shared_ptr<Replies> replies_;

    void finish(const std::optional<std::string>& published);
};

}  // namespace velora::app
