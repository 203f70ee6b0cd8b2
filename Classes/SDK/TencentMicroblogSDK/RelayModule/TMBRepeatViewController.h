#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/RelayModule/ImageDownloader.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/controls/UIPageControl.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The Tencent client's repost screen: an editable text with a picture and
// a video named by address, sent as one post carrying both addresses. The
// picture and the video's thumbnail load in the background (http and https
// only); the pager grows to two pages when the picture arrives. At exactly
// 0 words left typing is refused; the post goes out whatever the count.
// Make it with std::make_shared. Main thread.
class TMBRepeatViewController : public UIViewController,
                                public UITextViewDelegate,
                                public UIScrollViewDelegate {
public:
    static constexpr const char* kContentKey = "content";
    static constexpr const char* kImageRefURLKey = "imageRefURL";
    static constexpr const char* kVideoImageRefURLKey = "videoImageRefURL";
    static constexpr const char* kEmptyText = "分享";
    static constexpr const char* kNoThumbnailNote = "网络错误";
    static constexpr const char* kTimedOutNote = "请求超时";
    static constexpr double kNoteDelaySeconds = 1.5;
    static constexpr CGFloat kDrawnHeight = 460;
    static constexpr CGSize kPageSize{182, 120};

    TMBRepeatViewController(std::shared_ptr<TMBEngine> engine, DictRef parameter);
    ~TMBRepeatViewController() override;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    void DoneCompose();
    void cancelCompose();
    void getViedoMiniPicSuccess(const Value& reply);
    void getViedoMiniPicFaile(const ErrorRef& error);
    void showNoteView(const std::string& text);

    void textViewDidChange(UITextView& textView) override;
    bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& text) override;
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override;

    const std::shared_ptr<UITextView>& textView() const { return textView_; }
    const std::shared_ptr<UIButton>& sendButton() const { return sendButton_; }
    const std::shared_ptr<WordsLeftView>& viewWordNum() const { return viewWordNum_; }
    const std::shared_ptr<UIScrollView>& scroViewPic() const { return scroViewPic_; }
    const std::shared_ptr<UIPageControl>& pageControl() const { return pageControl_; }
    const std::shared_ptr<UIImageView>& videoView() const { return videoView_; }
    const std::shared_ptr<UIImageView>& playMark() const { return playMark_; }
    const std::shared_ptr<UIActivityIndicatorView>& activity() const { return activity_; }
    const std::shared_ptr<UINoteView>& noteView() const { return noteView_; }
    std::int32_t wordNum() const { return wordNum_; }

private:
    // The screen as its requests name it, so that it can withdraw them while
    // it is being destroyed.
    std::weak_ptr<void> requestDelegate_;
    // Hands a downloaded picture to the screen while it lives.
    class PictureArrival;

    std::shared_ptr<TMBEngine> mbEngine_;
    DictRef dictRepeat_;
    std::shared_ptr<UITextView> textView_;
    std::shared_ptr<UIButton> sendButton_;
    std::shared_ptr<WordsLeftView> viewWordNum_;
    std::shared_ptr<UIScrollView> scroViewPic_;
    std::shared_ptr<UIPageControl> pageControl_;
    std::shared_ptr<UIImageView> frameView_;
    std::shared_ptr<UIImageView> videoView_;
    std::shared_ptr<UIImageView> playMark_;
    std::shared_ptr<UIActivityIndicatorView> activity_;
    std::shared_ptr<UINoteView> noteView_;
    std::shared_ptr<ImageDownloader> pictureDownloader_ = std::make_shared<ImageDownloader>();
    std::shared_ptr<ImageDownloader> thumbnailDownloader_ = std::make_shared<ImageDownloader>();
    std::shared_ptr<PictureArrival> pictureArrival_;
    std::shared_ptr<PictureArrival> thumbnailArrival_;
    std::int32_t wordNum_ = 0;

    static CGFloat scaled(CGFloat value);
    void buildTopBar();
    void buildText();
    void buildPager();
    void countWords();
    void pictureArrived(const UIImageRef& picture);
    void thumbnailArrived(const UIImageRef& picture);
    void showNoteLater(const std::string& text);
    std::string parameterText(const char* key) const;
};

}  // namespace velora::app
