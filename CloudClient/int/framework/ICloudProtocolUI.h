#pragma once

#include "platform/foundation/Dict.h"
#include "CloudClient/Namespace.h"

namespace velora::cloud {

// A reply handler of the application, registered per request type. Called on
// the main thread; every handler of one reply gets the same dictionary.
class ICloudProtocolUI {
public:
    virtual ~ICloudProtocolUI() = default;
    virtual void handleResponse(const DictRef& /*dict*/, int /*type*/, int /*status*/) {}
};

}  // namespace velora::cloud
