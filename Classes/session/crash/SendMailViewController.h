#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The screen that mails the crash logs of earlier runs: the platform's mail
// composer with every log attached, or, where no composer can send, a mail
// address opened with the subject filled in. A sent mail deletes the logs it
// carried. Nothing in the application opens it yet. Main thread.
class SendMailViewController : public UIViewController, public MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kComposerSubject = "Trevix TV Crash Logs";
    static constexpr const char* kComposerBody = "It is Trevix TV Crash Logs!";
    static constexpr const char* kMailAppSubject = "Trevix TV Crash Logs!";
    static constexpr const char* kMailAppBody = "&body=It is Quindle Crash Logs!";
    static constexpr const char* kLogMimeType = "text/plain";

    const std::vector<std::string>& crashLogs() const { return crashLogs_; }

    // Takes the crash logs and offers them when there is at least one.
    void sendCrashLogs();
    void showPicker();
    void displayComposerSheet();
    void launchMailAppOnDevice();

    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result, const ErrorRef& error) override;

private:
    std::vector<std::string> crashLogs_;
};

}  // namespace velora::app
