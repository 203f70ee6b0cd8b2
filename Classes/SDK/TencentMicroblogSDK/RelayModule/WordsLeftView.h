#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The compose screens' words-left counter: the number in grey at the
// view's right, 5 points from the edge at exactly 140 and 12 points from it
// otherwise, negative numbers with their sign. Main thread.
class WordsLeftView : public UIView {
public:
    static constexpr int kLabelTag = 500;
    static constexpr CGFloat kFontSize = 18;
    static constexpr std::int32_t kFullCount = 140;

    explicit WordsLeftView(CGRect frame = {});

    std::int32_t wordsNum() const { return wordsNum_; }
    void setWordsNum(std::int32_t number);
    const std::shared_ptr<UILabel>& labelWord() const { return labelWord_; }
    void setLabelWord(std::shared_ptr<UILabel> label) { labelWord_ = std::move(label); }

    // The width of the text in the counter's font within a width of 100,
    // wrapped at words; 0 for no text.
    static std::int32_t getTextWidth(const std::string& text);

private:
    std::shared_ptr<UILabel> labelWord_;
    std::int32_t wordsNum_ = 0;
};

}  // namespace velora::app
