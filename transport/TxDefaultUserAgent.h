#pragma once

#include <optional>
#include <string>

#include "transport/Namespace.h"

namespace velora::transport {

// The "User-Agent" of requests without their own, for the whole process:
// built on first use from the main bundle and the device, as
// "Velora 1.0 (iPad; iPhone OS 6.1; en_US)"; none when the bundle has no name.
// Setting none builds it again on next use. Any thread (one lock).
class TxDefaultUserAgent {
public:
    static std::optional<std::string> string();
    static void set(std::optional<std::string> agent);
};

}  // namespace velora::transport
