#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Namespace.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScrollView.h"

namespace velora::app {

class PuzzleViewController;

// The collage editor's bottom bar: two mode buttons ("布局", "相框") over a
// list of layout icons (tags 100 + i) and a list of frame thumbnails (tags
// 200 + i), one list showing at a time, each with a blue marker on its
// current entry. Choosing an entry tells the editor (changeImageStyle) and
// slides that list's marker onto it. The editor is not owned. Make it with
// initWithFrame, which wires the mode buttons. Main thread.
class CommonScrollView : public UIView, public UIScrollViewDelegate {
public:
    static constexpr CGFloat kHeight = 126;
    static constexpr int kLayoutsButtonTag = 1;
    static constexpr int kFramesButtonTag = 2;
    static constexpr int kLayoutTagBase = 100;
    static constexpr int kFrameTagBase = 200;
    static constexpr const char* kLayoutsTitle = "布局";
    static constexpr const char* kFramesTitle = "相框";
    static constexpr const char* kBackgroundImage = "frameBg.png";
    static constexpr const char* kModeOnImage = "btnOn.png";
    static constexpr const char* kMarkerImage = "borderBlue.png";
    static constexpr double kMarkerAnimationDuration = 0.25;

    static std::shared_ptr<CommonScrollView> initWithFrame(CGRect frame);
    explicit CommonScrollView(CGRect frame);

    // The layout icon names and the frame thumbnail names, and the editor.
    void getScrollData(const std::vector<std::vector<std::string>>& lists, std::weak_ptr<PuzzleViewController> editor);
    void changeImageView(UIControl& modeButton);
    // 1 shows the layouts, anything else the frames.
    void scrollSelectType(int type);
    void chooseImg(UIControl& button);

    const std::shared_ptr<UIButton>& btn1() const { return btn1_; }
    const std::shared_ptr<UIButton>& btn2() const { return btn2_; }
    const std::shared_ptr<UIScrollView>& layoutList() const { return scrollView_; }
    const std::shared_ptr<UIScrollView>& frameList() const { return scrollView2_; }
    const std::shared_ptr<UIImageView>& layoutMarker() const { return select_; }
    const std::shared_ptr<UIImageView>& frameMarker() const { return select2_; }

private:
    std::shared_ptr<UIButton> btn1_;
    std::shared_ptr<UIButton> btn2_;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UIScrollView> scrollView2_;
    std::vector<std::vector<std::string>> dataArr_;
    std::weak_ptr<PuzzleViewController> viewController_;
    std::shared_ptr<UIImageView> select_;
    std::shared_ptr<UIImageView> select2_;

    std::shared_ptr<UIButton> makeModeButton(CGFloat x, int tag, const char* title);
    std::shared_ptr<UIScrollView> makeList(CGFloat contentStep, std::size_t count);
    void addEntries(UIScrollView& list, const std::vector<std::string>& names, int tagBase, CGFloat step,
                    CGSize size);
};

}  // namespace velora::app
