#include "support/ClockedPump.h"

#include <chrono>

#include "platform/foundation/RunLoop.h"

namespace velora::testsupport {

bool ClockedPump::until(platform::ui::testing::UIDriver& driver, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (RunLoop::main().runUntil(done, std::chrono::milliseconds(10))) return true;
        driver.advance(kStepSeconds);
    }
    return done();
}

}  // namespace velora::testsupport
