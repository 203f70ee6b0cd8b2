/*
 * Shows the host controller in a key window and gives scenes a writer that checks and renders each
 * view they hand over. The results are kept by name, and the expectations read them afterwards, so
 * the scene must be written first.
 */
#include "support/screens/SceneTest.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/ResourceBundle.h"
#include "support/graphics/ReferenceImage.h"
#include "support/ui/ViewPicture.h"

namespace velora::testsupport {

using platform::ui::testing::LayoutCheck;

void SceneTest::SetUp() {
    ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
    window->setRootViewController(host);
    window->makeKeyAndVisible();
}

// Removes the scene clock that a member initialiser installed, so it does not reach the next test.
void SceneTest::TearDown() { Clock::install(nullptr); }

// The returned function holds this fixture by plain pointer and must not be called after the test
// ends.
std::function<bool(const std::string&, UIView&)> SceneTest::writer(std::function<void(LayoutCheck&)> markMeant) {
    return [this, markMeant = std::move(markMeant)](const std::string& name, UIView& view) {
        LayoutCheck check;
        if (markMeant) markMeant(check);
        findings[name] = LayoutCheck::describe(check.findingsIn(view));
        pictures.emplace(name, ViewPicture::render(view));
        return true;
    };
}

void SceneTest::expectReviewedAndLaidOut(std::initializer_list<const char*> names, int tolerance) {
    for (const char* name : names) {
        // Must come before the lookup in findings, which would add an empty text for a name never
        // written and so pass.
        ASSERT_TRUE(pictures.count(name)) << name;
        EXPECT_EQ(findings[name], "") << name;
        ReferenceImage::expectMatches(pictures.at(name), ReferenceImage::beside("tools/screens", name), tolerance);
    }
}

}  // namespace velora::testsupport
