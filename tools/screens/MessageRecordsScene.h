#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Classes/messages/MMSRecordsViewController.h"
#include "Classes/messages/TolvanRecordsViewController.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"
#include "tools/screens/ScreensLoopback.h"
#include "tools/screens/Namespace.h"

namespace velora::screens {

// The message-record screens on the loopback, over records of the scene's
// own: the SMS and MMS page with attachments ("message-records.png"), a
// picture opened over it ("message-records-picture.png"), multi-select
// with two records chosen ("message-records-select.png"), and the
// instant-message page ("instant-records.png"). Main thread only.
class MessageRecordsScene {
public:
    using Writer = std::function<bool(const std::string& fileName, UIView& view)>;

    // Where the split view shows its detail.
    static constexpr CGRect kDetailFrame{{208, 20}, {816, 748}};
    // The MMS row whose first picture the scene opens.
    static constexpr int kMmsRow = 1;

    MessageRecordsScene(ScreensLoopback& loopback, UIWindow& window);

    // Writes the four pictures; false when one could not be written.
    bool writeScreens(const Writer& write);

private:
    ScreensLoopback& loopback_;
    UIWindow& window_;
    std::shared_ptr<UINavigationController> navigation_;

    void seed();
    void show(const std::shared_ptr<UIViewController>& screen);
    // Shows the screen and waits for its first page and the rows' texts.
    template <typename Screen>
    void showLoaded(const std::shared_ptr<Screen>& screen) {
        show(screen);
        ScreensLoopback::pumpUntil([&] { return !screen->isLoading() && !screen->valueArray().empty(); });
        ScreensLoopback::pumpUntil([&] { return rowsShown(*screen->mainTableView()); });
        ScreensLoopback::runFor(300);
    }
    static bool rowsShown(UITableView& table);
    bool writeSmsAndMms(const Writer& write);
    bool writeInstant(const Writer& write);
};

}  // namespace velora::screens
