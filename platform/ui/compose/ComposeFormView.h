#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/text/UITextField.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/UIView.h"
#include "platform/ui/Namespace.h"

namespace velora::platform::ui {

// The form of the platform's compose screens: a bar with "取消" on the left,
// the title in the middle and "发送" on the right; below it one row per
// header field (a caption and a field), a list of attachment lines and the
// body. Rows, lines and body fill the width the form is given. Main thread
// only.
class ComposeFormView : public UIView {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kSendTitle = "发送";
    static constexpr CGFloat kBarHeight = 44;
    static constexpr CGFloat kRowHeight = 44;
    static constexpr CGFloat kLineHeight = 24;

    using Action = std::function<void()>;

    explicit ComposeFormView(CGRect frame);

    void setTitle(const std::string& title);
    // The two bar buttons; the actions run on a tap.
    void setActions(Action cancel, Action send);
    // A header row; the field it adds.
    std::shared_ptr<UITextField> addField(const std::string& caption, const std::string& text);
    void addAttachmentLine(const std::string& line);
    const std::shared_ptr<UITextView>& body() const { return body_; }
    const std::shared_ptr<UINavigationBar>& bar() const { return bar_; }

    void layoutSubviews() override;

private:
    struct Row {
        std::shared_ptr<UILabel> caption;
        std::shared_ptr<UITextField> field;
    };
    std::shared_ptr<UINavigationBar> bar_;
    UINavigationItemRef item_;
    std::vector<Row> rows_;
    std::vector<std::shared_ptr<UILabel>> attachmentLines_;
    std::shared_ptr<UITextView> body_;
    Action cancel_;
    Action send_;
};

}  // namespace velora::platform::ui
