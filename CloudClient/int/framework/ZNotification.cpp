/*
 * Forwards registration, removal and posting to the default notification center and keeps no state
 * of its own, so removal has to name the same observer pointer and message as registration.
 */
#include "CloudClient/int/framework/ZNotification.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

ZNotification& ZNotification::sharedInstance() {
    // Never deleted, so it stays usable by code that runs during static destruction.
    static ZNotification* instance = new ZNotification;
    return *instance;
}

void ZNotification::registerObserver(const void* observer, NotificationCenter::Callback selector,
                                     const std::string& message) {
    NotificationCenter::defaultCenter().addObserver(observer, message, nullptr, std::move(selector));
}

void ZNotification::removeObserver(const void* observer, const std::string& message) {
    NotificationCenter::defaultCenter().removeObserver(observer, message);
}

void ZNotification::notify(const std::string& message, const void* sender, DictRef userInfo) {
    NotificationCenter::defaultCenter().post(message, sender, std::move(userInfo));
}

}  // namespace velora::cloud
