/*
 * Pushes SDL window events into an open ScreenWindow and checks which life-cycle calls the
 * application's delegate hears and which state the application is left in. SetUp opens the window
 * and launches the shared UIApplication with a recorder as its delegate. The tests then attach the
 * window and serve the main run loop, which carries each event from SDL's queue to the
 * application. TearDown resets the shared application and puts DISPLAY back.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Dict.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/window/ScreenWindow.h"
#include "support/ui/LifeCycleRecorder.h"
#include "support/foundation/QuietLoops.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::LifeCycleRecorder;
using velora::testsupport::QuietLoops;

namespace {

// The window on SDL's dummy video driver: no display sends focus of its
// own, so each life-cycle step comes from the events the test pushes.
class ScreenWindowLifeCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        // Copied into a string, because the setenv below may invalidate the pointer that getenv
        // gave.
        savedDisplay_ = display ? display : "";
        setenv("DISPLAY", ":velora-dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv(ScreenWindow::kHeadlessVariable);
        window_ = ScreenWindow::open();
        ASSERT_NE(window_, nullptr) << "no window on SDL's dummy driver";
        application_.launch(recorder_, *Dict::make());
        // Forgets the calls that the launch itself made, so that the tests compare just what their
        // own events cause.
        recorder_->events.clear();
    }
    void TearDown() override {
        window_.reset();
        // The application object is shared by the whole process and would carry its state into the
        // next test.
        application_.resetLifeCycle();
        unsetenv("SDL_VIDEODRIVER");
        if (savedDisplay_.empty()) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", savedDisplay_.c_str(), 1);
        }
    }

    // The event carries no window id: it stays 0 from the zero initialisation.
    static void push(SDL_WindowEventID what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        SDL_PushEvent(&event);
    }
    // Pushes the event and serves the window until the delegate heard `expected`.
    std::vector<std::string> callsAfter(SDL_WindowEventID what, std::size_t expected) {
        recorder_->events.clear();
        push(what);
        // With `expected` at 0 the condition holds from the start, and the settling below is what
        // gives an unwanted call time to show up.
        RunLoop::main().runUntil([&] { return recorder_->calls().size() >= expected; }, std::chrono::seconds(5));
        // Anything more would come in on the same pass, or a task it posted.
        QuietLoops::settle();
        return recorder_->calls();
    }

    UIApplication& application_ = UIApplication::sharedApplication();
    std::shared_ptr<LifeCycleRecorder> recorder_ = std::make_shared<LifeCycleRecorder>();
    std::unique_ptr<ScreenWindow> window_;
    std::string savedDisplay_;
};

}  // namespace

TEST_F(ScreenWindowLifeCycleTest, MinimiseRestoreAndFocusDriveTheApplicationsState) {
    window_->attach();
    using Calls = std::vector<std::string>;
    // The steps build on each other, each starting in the state the one before left, so their
    // order matters. The second RESTORED and the second FOCUS_LOST check that a repeated event
    // causes no further calls.
    const struct {
        SDL_WindowEventID event;
        Calls calls;
        UIApplicationState state;
    } steps[] = {
        {SDL_WINDOWEVENT_MINIMIZED, {"willResignActive", "didEnterBackground"}, UIApplicationState::Background},
        // The desktop gives focus back before it restores: the background holds.
        {SDL_WINDOWEVENT_FOCUS_GAINED, {}, UIApplicationState::Background},
        {SDL_WINDOWEVENT_RESTORED, {"willEnterForeground", "didBecomeActive"}, UIApplicationState::Active},
        {SDL_WINDOWEVENT_RESTORED, {}, UIApplicationState::Active},
        {SDL_WINDOWEVENT_FOCUS_LOST, {"willResignActive"}, UIApplicationState::Inactive},
        {SDL_WINDOWEVENT_FOCUS_LOST, {}, UIApplicationState::Inactive},
        {SDL_WINDOWEVENT_FOCUS_GAINED, {"didBecomeActive"}, UIApplicationState::Active},
        {SDL_WINDOWEVENT_MOVED, {}, UIApplicationState::Active},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(callsAfter(step.event, step.calls.size()), step.calls) << "event " << int(step.event);
        EXPECT_EQ(application_.applicationState(), step.state) << "event " << int(step.event);
    }
}

TEST_F(ScreenWindowLifeCycleTest, ClosingTerminatesTheApplicationThroughTheBackground) {
    window_->attach();
    push(SDL_WINDOWEVENT_CLOSE);
    bool timedOut = false;
    // Ends the loop after ten seconds if the close event does not, so that a failure is reported
    // instead of a hang.
    auto guard = RunLoop::main().performAfter(std::chrono::seconds(10), [&] {
        timedOut = true;
        RunLoop::main().stop();
    });
    RunLoop::main().run();
    // The guard refers to a local variable and would stop a later run of the loop, so it must not
    // outlive this test.
    guard->invalidate();

    EXPECT_FALSE(timedOut) << "closing the window did not end the run loop";
    EXPECT_EQ(recorder_->calls(), (std::vector<std::string>{"willResignActive", "didEnterBackground", "willTerminate"}));
    EXPECT_EQ(application_.applicationState(), UIApplicationState::Background);
}
