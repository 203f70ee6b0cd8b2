#pragma once

#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A thin door to the default notification center: observers for one name
// from any sender; posts delivered synchronously on the posting thread.
class ZNotification {
public:
    static ZNotification& sharedInstance();

    void registerObserver(const void* observer, NotificationCenter::Callback selector, const std::string& message);
    void removeObserver(const void* observer, const std::string& message);
    void notify(const std::string& message, const void* sender, DictRef userInfo = nullptr);
};

}  // namespace velora::cloud
