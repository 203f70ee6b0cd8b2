#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "testserver/XmlRequest.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The loopback push-settings server's state: the notification parameters
// last set for each device token. A request without a device token is
// refused. Every member may be called from any thread.
class PushSettingsStore {
public:
    static constexpr const char* kRootName = "setNotificationParam";
    static constexpr int kNoDeviceToken = 9601;

    std::string setNotificationParam(const XmlRequest& request);
    // The parameters kept for a device token, by element name.
    std::optional<XmlRequest::Record> settings(const std::string& deviceToken) const;

private:
    mutable std::mutex mutex_;
    std::map<std::string, XmlRequest::Record> settings_;
};

}  // namespace velora::testserver
