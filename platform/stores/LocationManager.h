#pragma once

#include <memory>
#include <optional>

#include "platform/stores/Location.h"
#include "platform/stores/LocationManagerDelegate.h"
#include "platform/stores/Namespace.h"

namespace velora::platform::stores {

// The location service as the device would give it, with a position set by
// the process (a test, or a setting later) instead of a receiver: while
// updating, a manager reports the set position on the main run loop, at its
// start and whenever the position is set anew; with none set it reports
// kLocationUnknownError, and while the service is refused kDeniedError.
// Main thread only. The delegate is not owned.
class LocationManager : public std::enable_shared_from_this<LocationManager> {
public:
    static constexpr const char* kErrorDomain = "kCLErrorDomain";
    static constexpr int kLocationUnknownError = 0;
    static constexpr int kDeniedError = 1;

    // Process-wide; a new position reaches every updating manager.
    static void setScriptedLocation(std::optional<Location> location);
    static void setDenied(bool denied);
    static bool locationServicesEnabled();

    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) { delegate_ = std::move(delegate); }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The last position reported.
    const std::optional<Location>& location() const { return location_; }

private:
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double desiredAccuracy_ = -1;
    double distanceFilter_ = -1;
    bool updating_ = false;
    std::optional<Location> location_;

    void report();
};

}  // namespace velora::platform::stores
