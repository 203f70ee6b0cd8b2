/*
 * Stores the latest notification parameters per device token and hands out copies of them, with
 * one mutex guarding the map.
 */
#include "testserver/PushSettingsStore.h"

#include "testserver/XmlReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

namespace {

constexpr const char* kDeviceToken = "deviceToken";

}  // namespace

std::string PushSettingsStore::setNotificationParam(const XmlRequest& request) {
    auto parameters = request.childTexts();
    // Copied out because the whole record, token included, is moved into the map below.
    const std::string deviceToken = parameters[kDeviceToken];
    if (deviceToken.empty()) return XmlReply::failure(kNoDeviceToken, "no device token");
    std::lock_guard lock(mutex_);
    // Replaces the earlier record whole: a parameter missing from the new request is gone, not
    // kept from before.
    settings_[deviceToken] = std::move(parameters);
    return XmlReply::result(XmlReply::kSuccess);
}

std::optional<XmlRequest::Record> PushSettingsStore::settings(const std::string& deviceToken) const {
    std::lock_guard lock(mutex_);
    auto found = settings_.find(deviceToken);
    if (found == settings_.end()) return std::nullopt;
    return found->second;
}

}  // namespace velora::testserver
