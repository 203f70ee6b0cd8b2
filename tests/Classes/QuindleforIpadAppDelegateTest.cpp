/*
 * Checks how the local play list travels between the shared session and the stored copy over the
 * application's life cycle. Resigning active saves the session's list, and a launch loads the
 * stored one back into the session. The application, the session and the data directory are shared
 * by the whole process, so the fixture resets them around each test.
 */
#include "Classes/QuindleforIpadAppDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/session/PlayListMusicModel.h"
#include "Classes/session/AppContextManagement.h"
#include "Classes/session/Common.h"
#include "platform/foundation/Paths.h"
#include "platform/ui/UIApplication.h"
#include "support/TempDirectory.h"

using namespace velora::app;
using velora::platform::ui::UIApplication;
using velora::testsupport::TempDirectory;

namespace {

ArrayRef playList(const std::vector<std::string>& names) {
    ArrayRef list = Array::make();
    for (const std::string& name : names) {
        auto entry = std::make_shared<PlayListMusicModel>();
        entry->setLocalMusicName(name);
        list->push(Value(entry));
    }
    return list;
}

// A null list gives no names, just as an empty one does.
std::vector<std::string> namesOf(const ArrayRef& list) {
    std::vector<std::string> names;
    for (std::size_t i = 0; list && i < list->size(); ++i) {
        names.push_back(PlayListMusicModel::entryAt(*list, i)->localMusicName());
    }
    return names;
}

class QuindleforIpadAppDelegateTest : public ::testing::Test {
protected:
    TempDirectory data;
    UIApplication& application = UIApplication::sharedApplication();
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();

    void SetUp() override {
        velora::platform::Paths::setDataDirectory(data.path().string());
        session.setPlayLocalMusic(nullptr);
    }
    void TearDown() override {
        application.resetLifeCycle();
        session.setPlayLocalMusic(nullptr);
        velora::platform::Paths::setDataDirectory("");
    }
    // A new run: the session starts without a play list.
    void launch() {
        application.resetLifeCycle();
        session.setPlayLocalMusic(nullptr);
        ASSERT_TRUE(application.launch(std::make_shared<QuindleforIpadAppDelegate>(), *Dict::make()));
    }
};

TEST_F(QuindleforIpadAppDelegateTest, ThePlayListSavedOnResigningActiveIsThePlayListOfTheNextLaunch) {
    launch();
    EXPECT_EQ(namesOf(session.playLocalMusic()), std::vector<std::string>{}) << "nothing stored: an empty list";
    session.setPlayLocalMusic(playList({"c.mp3", "a.mp3", "b.mp3"}));
    // This is the step that saves: the launch() below first drops the session's list, so the names
    // can come back from the store alone.
    application.resignActive();

    launch();
    EXPECT_EQ(namesOf(session.playLocalMusic()), (std::vector<std::string>{"c.mp3", "a.mp3", "b.mp3"}));
}

TEST_F(QuindleforIpadAppDelegateTest, AnEmptyStoredListLeavesTheSessionsListInPlace) {
    // The store now holds a list without entries, unlike the first test, where nothing was stored.
    // The steps of launch() are written out here because launch() would clear the session's list,
    // and "kept.mp3" has to be in place when the delegate starts.
    Common::sharedManager().saveLocalMusicList(Array::make());
    application.resetLifeCycle();
    session.setPlayLocalMusic(playList({"kept.mp3"}));
    ASSERT_TRUE(application.launch(std::make_shared<QuindleforIpadAppDelegate>(), *Dict::make()));
    EXPECT_EQ(namesOf(session.playLocalMusic()), std::vector<std::string>{"kept.mp3"});
}

}  // namespace
