/*
 * Carries the local play list between Common's store and the shared session: into the session at
 * launch, back to the store on resigning active.
 */
#include "Classes/QuindleforIpadAppDelegate.h"

#include "Classes/session/AppContextManagement.h"
#include "Classes/session/Common.h"

namespace velora::app {

bool QuindleforIpadAppDelegate::applicationDidFinishLaunchingWithOptions(platform::ui::UIApplication&, const Dict&) {
    AppContextManagement& session = AppContextManagement::shareAppContextManagement();
    // Gives the session a list even when nothing is stored; applicationWillResignActive() takes a
    // null list to mean that no launch happened.
    if (!session.playLocalMusic()) session.setPlayLocalMusic(Array::make());
    const ArrayRef stored = Common::sharedManager().getLocalMusicList();
    // An empty stored list does not replace one the session already holds.
    if (!stored->empty()) session.setPlayLocalMusic(stored);
    return true;
}

void QuindleforIpadAppDelegate::applicationWillResignActive(platform::ui::UIApplication&) {
    // Without a launch there is no list to save, and the stored one stays.
    if (const ArrayRef list = AppContextManagement::shareAppContextManagement().playLocalMusic()) {
        Common::sharedManager().saveLocalMusicList(list);
    }
}

}  // namespace velora::app
