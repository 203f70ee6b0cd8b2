/*
 * Carries a mail draft through the compose form and on to the outbox. loadView copies the draft
 * into the form; a button tap comes back to finishWithResult, which for a send reads the fields
 * into the draft again, delivers it and tells the delegate the outcome. shownBody_ links the two
 * ends: it keeps the text the form started with, so an edited body can be told from an untouched
 * one.
 */
#include "platform/ui/compose/MFMailComposeViewController.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Url.h"
#include "platform/ui/web/HTMLPageReader.h"
#include "platform/ui/compose/MailComposeText.h"
#include "platform/ui/compose/MailOutbox.h"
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

namespace {

constexpr const char* kNewMailTitle = "新邮件";

}  // namespace

// Units step by 1024: 1023 gives "1023 B", 1536 gives 1536 / 1024 = "1.5 KB" and 1048576 gives
// "1.0 MB".
std::string MFMailComposeViewController::sizeText(std::size_t bytes) {
    if (bytes < 1024) return format("%lu B", static_cast<unsigned long>(bytes));
    if (bytes < 1024 * 1024) return format("%.1f KB", bytes / 1024.0);
    return format("%.1f MB", bytes / (1024.0 * 1024.0));
}

void MFMailComposeViewController::loadView() {
    form_ = std::make_shared<ComposeFormView>(CGRect{{0, 0}, kFormSheetSize});
    form_->setTitle(message_.subject.empty() ? kNewMailTitle : message_.subject);
    // The controller owns the form and the form owns the actions, so these hold the controller
    // weakly to avoid a cycle.
    std::weak_ptr<MFMailComposeViewController> weak =
        std::static_pointer_cast<MFMailComposeViewController>(shared_from_this());
    form_->setActions(
        [weak] {
            if (auto self = weak.lock()) self->finishWithResult(MFMailComposeResult::Cancelled);
        },
        [weak] {
            if (auto self = weak.lock()) self->finishWithResult(MFMailComposeResult::Sent);
        });
    toField_ = form_->addField("收件人:", MailComposeText::joined(message_.toRecipients));
    ccField_ = form_->addField("抄送:", MailComposeText::joined(message_.ccRecipients));
    subjectField_ = form_->addField("主题:", message_.subject);
    for (const auto& attachment : message_.attachments) {
        form_->addAttachmentLine("附件：" + attachment.fileName + " (" + sizeText(attachment.data.size()) + ")");
    }
    shownBody_ = message_.bodyIsHTML ? HTMLPageReader::read(message_.body, *Url::parse("about:blank")).text() : message_.body;
    form_->body()->setText(shownBody_);
    setView(form_);
}

std::shared_ptr<UITextView> MFMailComposeViewController::bodyView() const {
    return form_ ? form_->body() : nullptr;
}

void MFMailComposeViewController::takeFormFields() {
    // Without a loaded form the draft goes out as the setters left it.
    if (!form_) return;
    message_.toRecipients = MailComposeText::addresses(toField_->text());
    message_.ccRecipients = MailComposeText::addresses(ccField_->text());
    message_.subject = subjectField_->text();
    // Writing the shown text back unconditionally would replace an untouched HTML body with its
    // extracted text. Bcc recipients have no field and stay as set.
    if (form_->body()->text() != shownBody_) setMessageBody(form_->body()->text(), false);
}

void MFMailComposeViewController::finishWithResult(MFMailComposeResult result) {
    assertMainThread();
    ErrorRef error;
    if (result == MFMailComposeResult::Sent) {
        takeFormFields();
        sentMessagePath_ = MailOutbox::deliver(message_, &error);
        // No path means nothing was delivered; deliver has then put the reason in error, which
        // stays empty for a cancel or a successful send.
        if (!sentMessagePath_) result = MFMailComposeResult::Failed;
    }
    if (auto delegate = delegate_.lock()) delegate->mailComposeControllerDidFinishWithResult(*this, result, error);
}

}  // namespace velora::platform::ui
