#include "support/app/SignInScreenFixture.h"

#include "Classes/session/VersionCheckSettings.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/ResourceBundle.h"

namespace velora::testsupport {

namespace {
// A port nothing listens on.
constexpr const char* kClosedLookup = "http://127.0.0.1:9/lookup?id=%@";
}  // namespace

void SignInScreenFixture::SetUp() {
    SignInChainFixture::SetUp();
    driver = std::make_unique<ScreenDriver>();
    // The driver's clock is the one the run loop reads now.
    clock = std::shared_ptr<ManualClock>(std::shared_ptr<void>(), &driver->clock());
    platform::ui::ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    platform::net::ManualNetworkFlagsSource::install(platform::net::kReachabilityFlagReachable);
    savedLookup_ = app::VersionCheckSettings::shared().lookupAddress;
    app::VersionCheckSettings::shared().lookupAddress = kClosedLookup;
}

void SignInScreenFixture::TearDown() {
    app::VersionCheckSettings::shared().lookupAddress = savedLookup_;
    platform::net::NetworkFlagsSource::install(nullptr);
    // The chain's tear-down passes what the test left planned: on the
    // driver's clock, so the driver goes after it.
    SignInChainFixture::TearDown();
    driver.reset();
}

}  // namespace velora::testsupport
