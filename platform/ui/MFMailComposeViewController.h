#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/MailMessage.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class MFMailComposeViewController;

enum class MFMailComposeResult { Cancelled = 0, Saved = 1, Sent = 2, Failed = 3 };

// Hears how the user left the mail screen; the screen does not close itself.
class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinishWithResult(MFMailComposeViewController&, MFMailComposeResult,
                                                          const ErrorRef& /*error*/) {}
};

// The mail screen: a draft (recipients, subject, body, attachments) the
// program fills in before presenting it, and the user's choice, which the
// program's window or a test makes with finishWithResult. A sent mail is
// written to the outbox (MailOutbox); when that fails the delegate hears
// Failed with the error instead. Whether the class exists on the device and
// whether the device can send mail are switches (both on at start). Main
// thread; the delegate is not owned.
class MFMailComposeViewController : public UIViewController {
public:
    static bool isClassAvailable() { return classAvailable_; }
    static void setClassAvailable(bool available) { classAvailable_ = available; }
    static bool canSendMail() { return canSendMail_; }
    static void setCanSendMail(bool can) { canSendMail_ = can; }

    void setMailComposeDelegate(std::weak_ptr<MFMailComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    void setSubject(std::string subject) { message_.subject = std::move(subject); }
    void setToRecipients(std::vector<std::string> recipients) { message_.toRecipients = std::move(recipients); }
    void setCcRecipients(std::vector<std::string> recipients) { message_.ccRecipients = std::move(recipients); }
    void setBccRecipients(std::vector<std::string> recipients) { message_.bccRecipients = std::move(recipients); }
    void setMessageBody(std::string body, bool isHTML);
    void addAttachmentData(Bytes data, std::string mimeType, std::string fileName);

    const MailMessage& message() const { return message_; }
    // The outbox file of the sent mail.
    const std::optional<std::string>& sentMessagePath() const { return sentMessagePath_; }

    // The user's side: the screen is left with `result`.
    void finishWithResult(MFMailComposeResult result);

private:
    static inline std::atomic<bool> classAvailable_{true};
    static inline std::atomic<bool> canSendMail_{true};

    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    MailMessage message_;
    std::optional<std::string> sentMessagePath_;
};

}  // namespace velora::platform::ui
