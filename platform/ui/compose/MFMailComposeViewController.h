#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/ui/compose/ComposeFormView.h"
#include "platform/ui/compose/MailMessage.h"
#include "platform/ui/controllers/UIViewController.h"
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
// program fills in before presenting it, shown as a form (To, Cc, Subject,
// the attachments by name and size, the body: plain, or the text of an HTML
// body) with "取消" and "发送"; the user's choice, which the form's buttons,
// the window or a test make with finishWithResult. Sending takes what the
// form's fields then hold (recipients separated by commas; an HTML body
// stays as given unless its text was edited). A sent mail is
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

    void loadView() override;
    // The form's fields, once the view is loaded.
    std::shared_ptr<UITextField> toField() const { return toField_; }
    std::shared_ptr<UITextField> ccField() const { return ccField_; }
    std::shared_ptr<UITextField> subjectField() const { return subjectField_; }
    std::shared_ptr<UITextView> bodyView() const;

    // "12 B", "3.4 KB", "1.2 MB", as the attachment lines show sizes.
    static std::string sizeText(std::size_t bytes);

private:
    static inline std::atomic<bool> classAvailable_{true};
    static inline std::atomic<bool> canSendMail_{true};

    std::weak_ptr<MFMailComposeViewControllerDelegate> delegate_;
    MailMessage message_;
    std::optional<std::string> sentMessagePath_;
    std::shared_ptr<ComposeFormView> form_;
    std::shared_ptr<UITextField> toField_;
    std::shared_ptr<UITextField> ccField_;
    std::shared_ptr<UITextField> subjectField_;
    std::string shownBody_;

    // The draft as the form's fields hold it.
    void takeFormFields();
};

}  // namespace velora::platform::ui
