/*
 * Gathers the draft of a mail and turns the user's choice into a report to the delegate,
 * delivering the mail first when it is to be sent.
 */
#include "platform/ui/MFMailComposeViewController.h"

#include "platform/ui/MailOutbox.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

void MFMailComposeViewController::setMessageBody(std::string body, bool isHTML) {
    message_.body = std::move(body);
    message_.bodyIsHTML = isHTML;
}

void MFMailComposeViewController::addAttachmentData(Bytes data, std::string mimeType, std::string fileName) {
    message_.attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
}

void MFMailComposeViewController::finishWithResult(MFMailComposeResult result) {
    assertMainThread();
    ErrorRef error;
    if (result == MFMailComposeResult::Sent) {
        // Delivery comes before the report, so the delegate can already read sentMessagePath.
        sentMessagePath_ = MailOutbox::deliver(message_, &error);
        if (!sentMessagePath_) result = MFMailComposeResult::Failed;
    }
    // The lock keeps the delegate alive during the call.
    if (auto delegate = delegate_.lock()) delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace velora::platform::ui
