#pragma once

#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A reply handler of the application, registered per request type. Called on
// the main thread; every handler of one reply gets the same dictionary.
// The status is the reply's (0, or the service's code), -1 when there was
// no readable reply, or kReplyTooLarge when the reply was larger than the
// client reads.
class ICloudProtocolUI {
public:
    static constexpr int kReplyTooLarge = -3;

    virtual ~ICloudProtocolUI() = default;
    virtual void handleResponse(const DictRef& /*dict*/, int /*type*/, int /*status*/) {}
};

}  // namespace velora::cloud
