#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Url.h"
#include "transport/Namespace.h"

namespace velora::transport {

// The proxy a request goes through: a host and port of a type (HTTP when
// none is named), or the address of a proxy auto-configuration script that
// picks one. Left empty, the system's settings pick it when the request
// starts, and what they picked shows here from then on. Every member has an
// initializer, so that a designated initializer may leave any out.
struct TxProxyOptions {
    std::string host{};
    int port = 0;
    std::string type{};
    std::optional<Url> PACurl{};
};

}  // namespace velora::transport
