#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace velora::platform {

// The application bundle's information: name, display name, version and short
// version, read by their information keys. The application is "Velora" at
// the project's version; every value can be set or removed, so tests can play
// other builds, and restoreDefaults() brings the defaults back. Thread-safe.
class Bundle {
public:
    static constexpr const char* kNameKey = "CFBundleName";
    static constexpr const char* kDisplayNameKey = "CFBundleDisplayName";
    static constexpr const char* kVersionKey = "CFBundleVersion";
    static constexpr const char* kShortVersionKey = "CFBundleShortVersionString";
    static constexpr const char* kDefaultName = "Velora";

    static Bundle& mainBundle();

    // Empty when the bundle has no value for `key`.
    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;
    // An empty value removes the key.
    void setObjectForInfoDictionaryKey(const std::string& key, std::optional<std::string> value);
    void restoreDefaults();

private:
    Bundle();

    mutable std::mutex mutex_;
    std::map<std::string, std::string> info_;
};

}  // namespace velora::platform
