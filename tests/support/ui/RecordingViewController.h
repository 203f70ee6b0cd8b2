#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controllers/UIViewController.h"
#include "support/system/Namespace.h"

namespace velora::testsupport {

// The calls a view controller hears, in order: "<name> load", "<name>
// willAppear", "didAppear", "willDisappear", "didDisappear", "unload",
// "memoryWarning", "willRotate <n>", "didRotate <n>" (n: the orientation's
// number), appended to a log that several controllers share.
class RecordingViewController : public platform::ui::UIViewController {
public:
    using Log = std::vector<std::string>;

    RecordingViewController(std::string name, std::shared_ptr<Log> log, bool landscapeOnly = true);

    const std::string& name() const { return name_; }

    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::UIInterfaceOrientation orientation) override;
    void willRotateToInterfaceOrientation(platform::ui::UIInterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(platform::ui::UIInterfaceOrientation from) override;

private:
    std::string name_;
    std::shared_ptr<Log> log_;
    bool landscapeOnly_;

    void record(const std::string& event);
};

}  // namespace velora::testsupport
