/*
 * Shows a number in a label that is resized and right-aligned on each change. setWordsNum measures
 * the digits with getTextWidth and places the label from the view's current bounds, so it has to
 * be called again after a resize.
 */
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"

#include "platform/ui/UIStringDrawing.h"

namespace velora::app {

namespace {

constexpr CGFloat kCountLabelHeight = 17;
constexpr CGFloat kExtraWidth = 12;
constexpr CGFloat kFullInset = 5;
constexpr CGFloat kCountInset = 12;
constexpr CGFloat kMeasureWidth = 100;

}  // namespace

WordsLeftView::WordsLeftView(CGRect frame) : UIView(frame) {
    labelWord_ = std::make_shared<UILabel>();
    labelWord_->setTag(kLabelTag);
    labelWord_->setFont(UIFont::systemFontOfSize(kFontSize));
    labelWord_->setBackgroundColor(UIColor::clearColor());
    setWordsNum(wordsNum_);
    addSubview(labelWord_);
}

std::int32_t WordsLeftView::getTextWidth(const std::string& text) {
    if (text.empty()) return 0;
    const CGSize size = UIStringDrawing::sizeWithFont(text, UIFont::systemFontOfSize(kFontSize),
                                                      {kMeasureWidth, 1e9}, UILineBreakMode::WordWrap);
    // The fraction is dropped, 30.6 becoming 30; the extra width added in setWordsNum more than
    // covers it.
    return static_cast<std::int32_t>(size.width);
}

void WordsLeftView::setWordsNum(std::int32_t number) {
    wordsNum_ = number;
    const std::string text = std::to_string(number);
    labelWord_->setText(text);
    // Styled on each call, so a label swapped in through setLabelWord gets the font and colour
    // too.
    labelWord_->setFont(UIFont::systemFontOfSize(kFontSize));
    labelWord_->setTextColor(UIColor::colorWithRed(136 / 255.0, 136 / 255.0, 136 / 255.0, 1));
    const CGFloat width = getTextWidth(text) + kExtraWidth;
    const CGFloat inset = number == kFullCount ? kFullInset : kCountInset;
    // In a view 100 wide, digits 30 wide give a label 42 wide, starting at 100 - 42 - 5 = 53 for a
    // count of 140 and at 46 otherwise.
    labelWord_->setFrame({{bounds().size.width - width - inset, 0}, {width, kCountLabelHeight}});
}

}  // namespace velora::app
