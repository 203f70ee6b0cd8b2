/*
 * Offers stored crash logs by mail. The list of paths is taken once, then used both to attach the
 * files and, after a sent mail, to delete them, so it must not change while the composer is open.
 * Where no composer can send, a mail address is opened instead; that way attaches nothing and
 * deletes nothing.
 */
#include "Classes/session/crash/SendMailViewController.h"

#include "Classes/session/crash/CrashMailSettings.h"
#include "Classes/session/crash/NdUncaughtExceptionHandler.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIApplication.h"
#include "Classes/Namespace.h"

namespace velora::app {

void SendMailViewController::sendCrashLogs() {
    crashLogs_ = NdUncaughtExceptionHandler::allCrashLogFiles();
    if (!crashLogs_.empty()) showPicker();
}

void SendMailViewController::showPicker() {
    if (MFMailComposeViewController::isClassAvailable() && MFMailComposeViewController::canSendMail()) {
        displayComposerSheet();
    } else {
        launchMailAppOnDevice();
    }
}

void SendMailViewController::displayComposerSheet() {
    auto picker = std::make_shared<MFMailComposeViewController>();
    // shared_from_this() needs this screen to be owned by a shared_ptr already.
    picker->setMailComposeDelegate(std::static_pointer_cast<SendMailViewController>(shared_from_this()));
    picker->setSubject(kComposerSubject);
    picker->setToRecipients(CrashMailSettings::shared().composerRecipients);
    for (const std::string& path : crashLogs_) {
        // A log that went away since it was listed is left out.
        if (auto data = FileManager::defaultManager().contentsAtPath(path)) {
            picker->addAttachmentData(std::move(*data), kLogMimeType, path);
        }
    }
    picker->setMessageBody(kComposerBody, false);
    presentModalViewController(picker, true);
}

void SendMailViewController::launchMailAppOnDevice() {
    // The parts are joined unescaped and escaped together below. The body constant brings its own
    // "&body=", which ends the subject.
    const std::string text =
        "mailto:" + CrashMailSettings::shared().mailAppRecipient + "?subject=" + kMailAppSubject + kMailAppBody;
    if (const auto url = Url::parse(PercentEscapes::escapeUrlText(text))) {
        UIApplication::sharedApplication().openURL(*url);
    }
}

void SendMailViewController::mailComposeControllerDidFinishWithResult(MFMailComposeViewController&,
                                                                      MFMailComposeResult result, const ErrorRef&) {
    // Any other result keeps the files, so a later attempt can offer them again. The composer is
    // dismissed either way.
    if (result == MFMailComposeResult::Sent) {
        for (const std::string& path : crashLogs_) FileManager::defaultManager().removeItem(path);
    }
    dismissModalViewControllerAnimated(true);
}

}  // namespace velora::app
