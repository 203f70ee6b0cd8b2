#pragma once

#include <optional>

#include "platform/foundation/Error.h"
#include "platform/stores/Location.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

class LocationManager;

// What a location manager tells its delegate, on the main thread.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocation(LocationManager& /*manager*/, const Location& /*newLocation*/,
                                                    const std::optional<Location>& /*oldLocation*/) {}
    virtual void locationManagerDidFailWithError(LocationManager& /*manager*/, const ErrorRef& /*error*/) {}
};

}  // namespace velora::platform::stores
