#include "platform/ui/window/UIApplicationMain.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIApplication.h"
#include "support/LifeCycleRecorder.h"

using namespace velora::platform;
using namespace velora::platform::ui;
using namespace velora::platform::ui::window;
using velora::testsupport::LifeCycleRecorder;

namespace {

class UIApplicationMainTest : public ::testing::Test {
protected:
    void TearDown() override { UIApplication::sharedApplication().resetLifeCycle(); }
};

}  // namespace

TEST_F(UIApplicationMainTest, ApplicationMainRunsUntilTerminateWhichLeavesThroughTheBackground) {
    auto recorder = std::make_shared<LifeCycleRecorder>();
    recorder->afterLaunch = [] { UIApplication::sharedApplication().terminate(); };
    registerApplicationDelegateClass("LifeCycleRecorder", [recorder] { return recorder; });
    std::vector<std::string> arguments{"velora", "--open-url", "velora1234://done"};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());

    EXPECT_EQ(UIApplicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, "LifeCycleRecorder"), 0);

    EXPECT_EQ(recorder->calls(),
              (std::vector<std::string>{"didFinishLaunching velora1234://done", "handleOpenURL velora1234://done",
                                        "didBecomeActive", "willResignActive", "didEnterBackground",
                                        "willTerminate"}));
    EXPECT_EQ(recorder->events.back(), "posted UIApplicationWillTerminateNotification");
}

TEST_F(UIApplicationMainTest, ApplicationMainWithoutTheDelegateClassFails) {
    char name[] = "velora";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, nullptr, "NoSuchDelegate"), 1);
}
