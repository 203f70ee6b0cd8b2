/*
 * Builds the form that the compose screens share and stacks its parts. The constructor creates the
 * bar and the body; addField and addAttachmentLine append to their own vectors and ask for a
 * layout pass, in which layoutSubviews places the rows first and the attachment lines after them,
 * each in the order added. Button taps run the stored actions, so what cancelling or sending means
 * is left to the owner.
 */
#include "platform/ui/compose/ComposeFormView.h"

#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UINavigationItem.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

namespace {

constexpr CGFloat kMargin = 12;
constexpr CGFloat kCaptionWidth = 70;
constexpr CGFloat kFontSize = 17;

}  // namespace

ComposeFormView::ComposeFormView(CGRect frame)
    : UIView(frame),
      bar_(std::make_shared<UINavigationBar>(CGRect{{0, 0}, {frame.size.width, kBarHeight}})),
      item_(std::make_shared<UINavigationItem>()),
      body_(std::make_shared<UITextView>()) {
    setBackgroundColor(UIColor::whiteColor());
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    bar_->setItems({item_});
    body_->setFont(UIFont::systemFontOfSize(kFontSize));
    addSubview(bar_);
    addSubview(body_);
}

void ComposeFormView::setTitle(const std::string& title) { item_->setTitle(title); }

// The form must already be owned by a shared_ptr, as shared_from_this needs one, so the
// constructor cannot call this. The buttons refer to the form weakly because the form holds the
// item they are set on; a strong capture would close a cycle.
void ComposeFormView::setActions(Action cancel, Action send) {
    cancel_ = std::move(cancel);
    send_ = std::move(send);
    std::weak_ptr<ComposeFormView> weak = std::static_pointer_cast<ComposeFormView>(shared_from_this());
    item_->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(
        kCancelTitle, UIBarButtonItemStyle::Bordered, weak, [weak](UIBarButtonItem&) {
            // The locked pointer keeps the form alive while the action runs; an empty action is
            // skipped, since calling an empty std::function throws.
            if (auto self = weak.lock(); self && self->cancel_) self->cancel_();
        }));
    item_->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        kSendTitle, UIBarButtonItemStyle::Done, weak, [weak](UIBarButtonItem&) {
            if (auto self = weak.lock(); self && self->send_) self->send_();
        }));
}

std::shared_ptr<UITextField> ComposeFormView::addField(const std::string& caption, const std::string& text) {
    auto label = std::make_shared<UILabel>();
    label->setText(caption);
    label->setTextColor(UIColor::grayColor());
    label->setFont(UIFont::systemFontOfSize(kFontSize));
    auto field = std::make_shared<UITextField>();
    field->setText(text);
    field->setFont(UIFont::systemFontOfSize(kFontSize));
    addSubview(label);
    addSubview(field);
    rows_.push_back({label, field});
    setNeedsLayout();
    return field;
}

void ComposeFormView::addAttachmentLine(const std::string& line) {
    auto label = std::make_shared<UILabel>();
    label->setText(line);
    label->setFont(UIFont::systemFontOfSize(kFontSize - 2));
    label->setTextColor(UIColor::darkGrayColor());
    addSubview(label);
    attachmentLines_.push_back(label);
    setNeedsLayout();
}

void ComposeFormView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width;
    bar_->setFrame({{0, 0}, {width, kBarHeight}});
    // Running top edge of the next element. With width 320, two rows and one attachment line, the
    // fields are 320 - 24 - 70 = 226 wide and y ends at 44 + 88 + 24 = 156.
    CGFloat y = kBarHeight;
    for (const auto& row : rows_) {
        row.caption->setFrame({{kMargin, y + 10}, {kCaptionWidth, kRowHeight - 20}});
        row.field->setFrame({{kMargin + kCaptionWidth, y + 8}, {width - 2 * kMargin - kCaptionWidth, kRowHeight - 16}});
        y += kRowHeight;
    }
    for (const auto& line : attachmentLines_) {
        line->setFrame({{kMargin, y + 2}, {width - 2 * kMargin, kLineHeight - 4}});
        y += kLineHeight;
    }
    // The body takes the rest, with 6 free above and below: for y = 156 and a form height of 480
    // it covers 162 to 474.
    body_->setFrame({{kMargin, y + kMargin / 2}, {width - 2 * kMargin, bounds().size.height - y - kMargin}});
}

}  // namespace velora::platform::ui
