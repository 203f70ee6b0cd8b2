// The application left alone on its home screen, launched by its delegate
// on the loopback service and signed in: nothing it shows moves and nothing
// plays, so its main loop sleeps until something happens.

#include "support/app/ApplicationWalk.h"

namespace velora::testsupport {
namespace {

constexpr double kIdleSeconds = 10;

class ApplicationIdleTest : public ApplicationWalk {};

TEST_F(ApplicationIdleTest, TheHomeScreenLeftAloneFiresNoTimerOfItsOwn) {
    ASSERT_NO_FATAL_FAILURE(walkToTheSignIn());
    ASSERT_NO_FATAL_FAILURE(signInWithPictureCode());
    ASSERT_NO_FATAL_FAILURE(seeTheHomeScreen());
    const std::uint64_t before = RunLoop::main().timersFired();
    driver->advance(kIdleSeconds);
    // The picture of the home screen asked each spinner it drew for one step.
    EXPECT_LT(RunLoop::main().timersFired() - before, 3u) << "timer firings over " << kIdleSeconds << " s";
}

}  // namespace
}  // namespace velora::testsupport
