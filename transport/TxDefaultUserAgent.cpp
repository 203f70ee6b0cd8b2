/*
 * Builds the default user agent text from the main bundle and the device, and remembers it behind
 * a mutex. A text given to set() takes the place of the built one until it is cleared.
 */
#include "transport/TxDefaultUserAgent.h"

#include <mutex>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Format.h"
#include "transport/Namespace.h"

namespace velora::transport {

namespace {

struct DefaultUserAgent {
    std::mutex lock;
    std::optional<std::string> text;
};

DefaultUserAgent& defaultUserAgent() {
    static auto* shared = new DefaultUserAgent();  // for the process
    return *shared;
}

// The header carries the name's UTF-8 bytes unchanged, one character per byte.
std::optional<std::string> applicationName(const Bundle& bundle) {
    auto name = bundle.objectForInfoDictionaryKey(Bundle::kDisplayNameKey);
    return name ? name : bundle.objectForInfoDictionaryKey(Bundle::kNameKey);
}

// Short version "1.2" with version "345" gives "1.2 rv:345". If both are equal or only one exists,
// that one stands alone, and with neither the text is empty.
std::string applicationVersion(const Bundle& bundle) {
    auto shortVersion = bundle.objectForInfoDictionaryKey(Bundle::kShortVersionKey);
    auto version = bundle.objectForInfoDictionaryKey(Bundle::kVersionKey);
    if (shortVersion && version && *shortVersion != *version) return format("%@ rv:%@", *shortVersion, *version);
    return shortVersion ? *shortVersion : version.value_or("");
}

std::optional<std::string> buildUserAgent() {
    const Bundle& bundle = Bundle::mainBundle();
    auto name = applicationName(bundle);
    if (!name) return std::nullopt;
    const Device& device = Device::current();
    return format("%@ %@ (%@; %@ %@; %@)", *name, applicationVersion(bundle), device.model().value_or(""),
                  device.systemName(), device.systemVersion(), device.localeIdentifier());
}

}  // namespace

std::optional<std::string> TxDefaultUserAgent::string() {
    std::lock_guard guard(defaultUserAgent().lock);
    auto& text = defaultUserAgent().text;
    // Built under the lock, so threads arriving together build it once. A bundle without a name
    // leaves the text unset, and the next call tries again.
    if (!text) text = buildUserAgent();
    return text;
}

void TxDefaultUserAgent::set(std::optional<std::string> agent) {
    std::lock_guard guard(defaultUserAgent().lock);
    defaultUserAgent().text = std::move(agent);
}

}  // namespace velora::transport
