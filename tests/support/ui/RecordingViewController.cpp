#include "support/ui/RecordingViewController.h"

namespace velora::testsupport {

namespace ui = velora::platform::ui;

RecordingViewController::RecordingViewController(std::string name, std::shared_ptr<Log> log, bool landscapeOnly)
    : name_(std::move(name)), log_(std::move(log)), landscapeOnly_(landscapeOnly) {
    setTitle(name_);
}

void RecordingViewController::record(const std::string& event) { log_->push_back(name_ + " " + event); }

void RecordingViewController::viewDidLoad() { record("load"); }

void RecordingViewController::viewDidUnload() { record("unload"); }

void RecordingViewController::viewWillAppear(bool /*animated*/) { record("willAppear"); }

void RecordingViewController::viewDidAppear(bool /*animated*/) { record("didAppear"); }

void RecordingViewController::viewWillDisappear(bool /*animated*/) { record("willDisappear"); }

void RecordingViewController::viewDidDisappear(bool /*animated*/) { record("didDisappear"); }

void RecordingViewController::didReceiveMemoryWarning() {
    record("memoryWarning");
    UIViewController::didReceiveMemoryWarning();
}

bool RecordingViewController::shouldAutorotateToInterfaceOrientation(ui::UIInterfaceOrientation orientation) {
    return !landscapeOnly_ || orientation == ui::UIInterfaceOrientation::LandscapeLeft ||
           orientation == ui::UIInterfaceOrientation::LandscapeRight;
}

void RecordingViewController::willRotateToInterfaceOrientation(ui::UIInterfaceOrientation orientation,
                                                               double /*duration*/) {
    record("willRotate " + std::to_string(static_cast<int>(orientation)));
}

void RecordingViewController::didRotateFromInterfaceOrientation(ui::UIInterfaceOrientation from) {
    record("didRotate " + std::to_string(static_cast<int>(from)));
}

}  // namespace velora::testsupport
