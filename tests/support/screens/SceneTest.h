#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/testing/LayoutCheck.h"
#include "support/system/Namespace.h"
#include "tools/screens/SceneClock.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::testsupport {

// A scene of velora-screens drawn in a key window over `host` on the scene
// clock and the loopback service, keeping each picture it writes and what the
// layout check found in it.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Each picture as written, after the layout check, told what the
    // screens clip on purpose by `markMeant`, has looked at it.
    std::function<bool(const std::string&, UIView&)> writer(
        std::function<void(platform::ui::testing::LayoutCheck&)> markMeant = {});
    // Each named picture was written, passed the layout check and matches
    // its reviewed picture beside the tests.
    void expectReviewedAndLaidOut(std::initializer_list<const char*> names, int tolerance = 3);

    std::shared_ptr<screens::SceneClock> clock = screens::SceneClock::install();
    screens::ScreensLoopback loopback;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> host = std::make_shared<UIViewController>();
    std::map<std::string, std::string> findings;
    std::map<std::string, Image> pictures;
};

}  // namespace velora::testsupport
