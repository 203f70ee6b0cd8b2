/*
 * Feeds scripted positions and a denied switch to a location manager and checks what its delegate
 * hears on the main run loop. Each test gets a new manager and a recording delegate, sets the
 * static script, starts updating and then runs the loop until the recorder has grown. The script
 * and the denial belong to the class, not to one manager, so teardown resets both before the next
 * test.
 */
#include "platform/stores/LocationManager.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

namespace velora::platform::stores {
namespace {

using namespace std::chrono_literals;

struct RecordingDelegate : LocationManagerDelegate {
    std::vector<Location> updates;
    std::optional<Location> lastOld;
    std::vector<int> failures;
    void locationManagerDidUpdateToLocation(LocationManager&, const Location& location,
                                            const std::optional<Location>& old) override {
        updates.push_back(location);
        lastOld = old;
    }
    void locationManagerDidFailWithError(LocationManager&, const ErrorRef& error) override {
        failures.push_back(static_cast<int>(error->code()));
    }
};

class LocationManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<LocationManager> manager = std::make_shared<LocationManager>();

    void SetUp() override { manager->setDelegate(delegate); }
    void TearDown() override {
        LocationManager::setScriptedLocation(std::nullopt);
        LocationManager::setDenied(false);
    }
};

TEST_F(LocationManagerTest, ScriptedPositionsReachAnUpdatingManagerOnTheMainLoop) {
    Location beijing{39.9, 116.4, 65, Date{1370836800}};
    Location shanghai{31.2, 121.5, 10, Date{1370836900}};
    LocationManager::setScriptedLocation(beijing);
    manager->startUpdatingLocation();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->updates.size() == 1; }, 5s));
    LocationManager::setScriptedLocation(shanghai);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->updates.size() == 2; }, 5s));
    EXPECT_EQ(delegate->updates.back(), shanghai);
    // The second report carries the first position as the old one, which holds only because the
    // test waited for Beijing before scripting Shanghai.
    EXPECT_EQ(delegate->lastOld, beijing);
    EXPECT_EQ(manager->location(), shanghai);

    manager->stopUpdatingLocation();
    LocationManager::setScriptedLocation(beijing);
    bool later = false;  // posted after any report the new position could have caused
    // Silence cannot be waited for, so a marker is queued instead. Once it has run, a count still
    // at 2 shows that the stopped manager queued nothing before it.
    RunLoop::main().post([&] { later = true; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return later; }, 5s));
    EXPECT_EQ(delegate->updates.size(), 2u);
}

TEST_F(LocationManagerTest, RefusedOrUnknownPositionsFail) {
    LocationManager::setDenied(true);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    manager->startUpdatingLocation();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->failures.size() == 1; }, 5s));
    LocationManager::setDenied(false);
    // Denial is lifted but no position is scripted, so this start fails with the unknown error,
    // not the denied one.
    manager->startUpdatingLocation();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return delegate->failures.size() == 2; }, 5s));
    EXPECT_EQ(delegate->failures, (std::vector<int>{LocationManager::kDeniedError, LocationManager::kLocationUnknownError}));
    EXPECT_TRUE(delegate->updates.empty());
}

}  // namespace
}  // namespace velora::platform::stores
