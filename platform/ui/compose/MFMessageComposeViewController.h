#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/compose/ComposeFormView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

class MFMessageComposeViewController;

enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

// Hears how the user left the message screen; the screen does not close itself.
class MFMessageComposeViewControllerDelegate {
public:
    virtual ~MFMessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController&,
                                                                 MessageComposeResult) {}
};

// The text-message screen: recipients and body the program fills in before
// presenting it, shown as a form (To, the body) with "取消" and "发送"; the
// user's choice, which the form's buttons, the window or a test make with
// finishWithResult. No message leaves the machine: a sent one is written to
// the MessageOutbox with what the form then holds (recipients separated by
// commas), and Failed reaches the delegate when it cannot be. Whether the
// class exists (on at start) and whether the device can send text messages
// (off at start: a tablet without a phone) are switches. Main thread; the
// delegate is not owned.
class MFMessageComposeViewController : public UIViewController {
public:
    static bool isClassAvailable() { return classAvailable_; }
    static void setClassAvailable(bool available) { classAvailable_ = available; }
    static bool canSendText() { return canSendText_; }
    static void setCanSendText(bool can) { canSendText_ = can; }

    void setMessageComposeDelegate(std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    const std::string& body() const { return body_; }
    void setBody(std::string body) { body_ = std::move(body); }
    const std::vector<std::string>& recipients() const { return recipients_; }
    void setRecipients(std::vector<std::string> recipients) { recipients_ = std::move(recipients); }

    // The user's side: the screen is left with `result`.
    void finishWithResult(MessageComposeResult result);
    // The file of the sent message.
    const std::optional<std::string>& sentMessagePath() const { return sentMessagePath_; }

    void loadView() override;
    std::shared_ptr<UITextField> recipientsField() const { return recipientsField_; }
    std::shared_ptr<UITextView> bodyView() const;

private:
    static inline std::atomic<bool> classAvailable_{true};
    static inline std::atomic<bool> canSendText_{false};

    std::weak_ptr<MFMessageComposeViewControllerDelegate> delegate_;
    std::string body_;
    std::vector<std::string> recipients_;
    std::optional<std::string> sentMessagePath_;
    std::shared_ptr<ComposeFormView> form_;
    std::shared_ptr<UITextField> recipientsField_;
};

}  // namespace velora::platform::ui
