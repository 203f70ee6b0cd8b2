#include "support/ui_testing/ClockedPump.h"

#include <chrono>

namespace velora::testsupport {

bool ClockedPump::until(platform::ui::testing::UIDriver& driver, const std::function<bool()>& done) {
    return driver.advanceUntil(done, kStepSeconds, std::chrono::seconds(20));
}

}  // namespace velora::testsupport
