#pragma once

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A short note over a compose screen: a dark rounded square with the
// network-error picture and a white text, hidden until shown; shown, the
// square and the text fade out over 3 seconds and the note hides itself.
// Main thread.
class UINoteView : public UIView {
public:
    static constexpr int kSquareTag = 201;
    static constexpr int kLabelTag = 202;
    static constexpr int kPictureTag = 203;
    static constexpr double kFadeSeconds = 3.0;
    static constexpr CGFloat kTextWidth = 140;

    explicit UINoteView(CGRect frame = {});

    // Places the text; its size, or 0 x 0 (changing nothing) without text.
    CGSize setNoteText(const std::string& text);
    void showNoteView();
    // Shows the text after `seconds` on the run loop's clock, unless the
    // note has gone by then.
    void showNoteViewAfter(const std::string& text, double seconds);
    void hidenView();

    const std::shared_ptr<UIView>& square() const { return square_; }
    const std::shared_ptr<UILabel>& label() const { return label_; }

private:
    std::shared_ptr<UIView> square_;
    std::shared_ptr<UIImageView> picture_;
    std::shared_ptr<UILabel> label_;
};

}  // namespace velora::app
