#pragma once

#include <cstddef>
#include <optional>

#include "platform/foundation/Value.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The device token that stands in for the push service's: 32 random bytes
// made on first use and kept, readable by the owner alone, in the Library
// folder, so that one installation keeps one token. VELORA_PUSH_TOKEN=0
// withholds it, as a push service that never answers would. No push service
// exists here: nothing is ever sent to the token.
class InstallationPushToken {
public:
    static constexpr const char* kSettingVariable = "VELORA_PUSH_TOKEN";
    static constexpr const char* kFileName = "PushDeviceToken";
    static constexpr std::size_t kLength = 32;

    // None when withheld, or when no token could be kept (a token that is
    // not kept would change at every launch).
    static std::optional<Bytes> token();
};

}  // namespace velora::platform::ui
