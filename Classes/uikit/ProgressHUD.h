#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/GuardedFields.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"
#include "Classes/uikit/ProgressHUDDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The modal progress overlay: a transparent view over its superview with a
// rounded translucent box in its centre holding an indicator (spinner, pie,
// ring, a caller's view or none), a one-line label and a details label. It
// fades or zooms in and out, may wait a grace time before it appears (only
// while a task runs) and a minimum time before it goes, and tells its
// delegate, or runs its completion, once it has gone.
//
// Properties may be set from any thread: they sit behind a lock, and a change
// of one that the views show (mode, custom view, texts, fonts, progress) made
// off the main thread reaches the views through a task posted to the main
// run loop, without waiting. Everything else (showing, hiding, layout,
// drawing) is main-thread only; timers and the delayed hide run on the run
// loop of the calling thread.
//
// Make it with std::make_shared (initWithFrame) or initWithView.
class ProgressHUD : public UIView, private GuardedFields {
public:
    enum Mode : std::int32_t {
        kModeIndeterminate = 0,
        kModeDeterminate = 1,
        kModeAnnularDeterminate = 2,
        kModeCustomView = 3,
        kModeText = 4,
    };
    enum AnimationType : std::int32_t { kAnimationFade = 0, kAnimationZoomOut = 1, kAnimationZoomIn = 2 };
    using Block = std::function<void()>;

    static constexpr double kAnimationDuration = 0.3;
    static constexpr CGFloat kPadding = 4;
    static constexpr CGFloat kCornerRadius = 10;
    static constexpr float kDefaultOpacity = 0.8f;
    static constexpr float kDefaultMargin = 20;
    static constexpr CGFloat kLabelFontSize = 16;
    static constexpr CGFloat kDetailsLabelFontSize = 12;

    explicit ProgressHUD(CGRect frame);
    ~ProgressHUD() override;

    // Over the view's bounds (zero without a view); a window also turns it
    // to the status bar's orientation at once.
    static std::shared_ptr<ProgressHUD> initWithView(const std::shared_ptr<UIView>& view);
    static std::shared_ptr<ProgressHUD> initWithWindow(const std::shared_ptr<UIView>& window);
    // The screens' loading overlay: `label` on a clear ground, centred on
    // the view, added on top of it and shown (animated).
    static std::shared_ptr<ProgressHUD> showLoading(const std::shared_ptr<UIView>& view, const std::string& label);

    void show(bool animated);
    void hide(bool animated);
    // A hide on the current run loop after the delay; nothing cancels it.
    void hideAfterDelay(bool animated, double delay);

    // Runs the task on a new thread while shown, then hides.
    void showWhileExecuting(Block task, bool animated);
    // Runs the task on the queue (the default global queue when none) while
    // shown, then hides and runs the completion.
    void showAnimatedWhileExecutingBlock(bool animated, Block task, Block completion = {},
                                         DispatchQueueRef queue = nullptr);

    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const std::shared_ptr<UIView>& view, bool animated);
    static bool hideHUDForView(const std::shared_ptr<UIView>& view, bool animated);
    static unsigned hideAllHUDsForView(const std::shared_ptr<UIView>& view, bool animated);
    // The topmost direct subview that is an overlay.
    static std::shared_ptr<ProgressHUD> HUDForView(const std::shared_ptr<UIView>& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const std::shared_ptr<UIView>& view);

    // Properties.
    Block completionBlock() const { return read(completionBlock_); }
    void setCompletionBlock(Block block) { write(completionBlock_, std::move(block)); }
    std::int32_t mode() const { return read(mode_); }
    void setMode(std::int32_t mode);
    std::int32_t animationType() const { return read(animationType_); }
    void setAnimationType(std::int32_t type) { write(animationType_, type); }
    std::shared_ptr<UIView> customView() const { return read(customView_); }
    void setCustomView(std::shared_ptr<UIView> view);
    std::weak_ptr<ProgressHUDDelegate> delegate() const { return read(delegate_); }
    void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) { write(delegate_, std::move(delegate)); }
    std::string labelText() const { return read(labelText_); }
    void setLabelText(std::string text);
    std::string detailsLabelText() const { return read(detailsLabelText_); }
    void setDetailsLabelText(std::string text);
    float opacity() const { return read(opacity_); }
    void setOpacity(float opacity) { write(opacity_, opacity); }
    std::optional<UIColor> color() const { return read(color_); }
    void setColor(std::optional<UIColor> color) { write(color_, std::move(color)); }
    float xOffset() const { return read(xOffset_); }
    void setXOffset(float offset) { write(xOffset_, offset); }
    float yOffset() const { return read(yOffset_); }
    void setYOffset(float offset) { write(yOffset_, offset); }
    float margin() const { return read(margin_); }
    void setMargin(float margin) { write(margin_, margin); }
    bool dimBackground() const { return read(dimBackground_); }
    void setDimBackground(bool dim) { write(dimBackground_, dim); }
    float graceTime() const { return read(graceTime_); }
    void setGraceTime(float seconds) { write(graceTime_, seconds); }
    float minShowTime() const { return read(minShowTime_); }
    void setMinShowTime(float seconds) { write(minShowTime_, seconds); }
    bool taskInProgress() const { return read(taskInProgress_); }
    void setTaskInProgress(bool running) { write(taskInProgress_, running); }
    bool removeFromSuperViewOnHide() const { return read(removeFromSuperViewOnHide_); }
    void setRemoveFromSuperViewOnHide(bool remove) { write(removeFromSuperViewOnHide_, remove); }
    UIFont labelFont() const { return read(labelFont_); }
    void setLabelFont(UIFont font);
    UIFont detailsLabelFont() const { return read(detailsLabelFont_); }
    void setDetailsLabelFont(UIFont font);
    float progress() const { return read(progress_); }
    void setProgress(float progress);
    CGSize minSize() const { return read(minSize_); }
    void setMinSize(CGSize size) { write(minSize_, size); }
    bool isSquare() const { return read(square_); }
    void setSquare(bool square) { write(square_, square); }
    std::shared_ptr<UIView> indicator() const { return read(indicator_); }
    TimerRef graceTimer() const { return read(graceTimer_); }
    TimerRef minShowTimer() const { return read(minShowTimer_); }
    std::optional<TimePoint> showStarted() const { return read(showStarted_); }
    CGSize size() const { return read(size_); }

    // Set once the overlay has hidden.
    bool isFinished() const { return isFinished_; }
    const CGAffineTransform& rotationTransform() const { return rotationTransform_; }
    const std::shared_ptr<UILabel>& label() const { return label_; }
    const std::shared_ptr<UILabel>& detailsLabel() const { return detailsLabel_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    enum class Observed { Mode, CustomView, LabelText, LabelFont, DetailsLabelText, DetailsLabelFont, Progress };

    Block completionBlock_;
    std::int32_t mode_ = kModeIndeterminate;
    std::int32_t animationType_ = kAnimationFade;
    std::shared_ptr<UIView> customView_;
    std::weak_ptr<ProgressHUDDelegate> delegate_;
    std::string labelText_;
    std::string detailsLabelText_;
    float opacity_ = kDefaultOpacity;
    std::optional<UIColor> color_;
    float xOffset_ = 0;
    float yOffset_ = 0;
    float margin_ = kDefaultMargin;
    bool dimBackground_ = false;
    float graceTime_ = 0;
    float minShowTime_ = 0;
    bool taskInProgress_ = false;
    bool removeFromSuperViewOnHide_ = false;
    UIFont labelFont_ = UIFont::boldSystemFontOfSize(kLabelFontSize);
    UIFont detailsLabelFont_ = UIFont::boldSystemFontOfSize(kDetailsLabelFontSize);
    float progress_ = 0;
    CGSize minSize_{};
    bool square_ = false;
    std::shared_ptr<UIView> indicator_;
    TimerRef graceTimer_;
    TimerRef minShowTimer_;
    std::optional<TimePoint> showStarted_;
    CGSize size_{};

    bool useAnimation_ = false;
    bool isFinished_ = false;
    CGAffineTransform rotationTransform_ = CGAffineTransform::identity();
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UILabel> detailsLabel_;

    void setupLabels();
    void updateIndicators();
    void replaceIndicator(std::shared_ptr<UIView> indicator);
    void observedChanged(Observed key);
    void applyChange(Observed key);

    void handleGraceTimer();
    void appear(bool animated);
    void disappear(bool animated);
    void done();
    void cleanUp();

    void deviceOrientationDidChange();
    void setTransformForCurrentOrientation(bool animated);
};

}  // namespace velora::app
