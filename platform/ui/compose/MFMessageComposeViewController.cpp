/*
 * Takes a text message from its preset recipients and body through the compose form to the outbox.
 * loadView fills the form and wires both buttons to finishWithResult, which on a send copies the
 * form back into recipients_ and body_ before delivering them, then reports to the delegate.
 */
#include "platform/ui/compose/MFMessageComposeViewController.h"

#include "platform/ui/MainThread.h"
#include "platform/ui/compose/MailComposeText.h"
#include "platform/ui/compose/MessageOutbox.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr const char* kNewMessageTitle = "新信息";

}  // namespace

void MFMessageComposeViewController::loadView() {
    form_ = std::make_shared<ComposeFormView>(CGRect{{0, 0}, kFormSheetSize});
    form_->setTitle(kNewMessageTitle);
    // Weak, because the controller owns the form that stores these actions.
    std::weak_ptr<MFMessageComposeViewController> weak =
        std::static_pointer_cast<MFMessageComposeViewController>(shared_from_this());
    form_->setActions(
        [weak] {
            if (auto self = weak.lock()) self->finishWithResult(MessageComposeResult::Cancelled);
        },
        [weak] {
            if (auto self = weak.lock()) self->finishWithResult(MessageComposeResult::Sent);
        });
    recipientsField_ = form_->addField("收件人:", MailComposeText::joined(recipients_));
    form_->body()->setText(body_);
    setView(form_);
}

std::shared_ptr<UITextView> MFMessageComposeViewController::bodyView() const {
    return form_ ? form_->body() : nullptr;
}

void MFMessageComposeViewController::finishWithResult(MessageComposeResult result) {
    assertMainThread();
    if (result == MessageComposeResult::Sent) {
        // When the view was never loaded, the values given to the setters are sent unchanged.
        if (form_) {
            recipients_ = MailComposeText::addresses(recipientsField_->text());
            body_ = form_->body()->text();
        }
        sentMessagePath_ = MessageOutbox::deliver(recipients_, body_);
        // Delivery decides the final result, so the delegate hears Sent only when a file path came
        // back.
        if (!sentMessagePath_) result = MessageComposeResult::Failed;
    }
    if (auto delegate = delegate_.lock()) delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace velora::platform::ui
