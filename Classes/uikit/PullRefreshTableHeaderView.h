#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"
#include "Classes/uikit/PullRefreshTableHeaderDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// A pull-to-refresh header that builds its own views, with English texts
// (looked up in the localisation table) and a 65-point threshold: normal ⇄
// pulling while dragged, loading when let go beyond the threshold, normal
// again when the owner has loaded. The last-update text is kept in the user
// defaults under "PullRefreshTableView_LastRefresh". The delegate is not
// owned. Main thread only.
class PullRefreshTableHeaderView : public UIView {
public:
    enum State : std::int32_t { kPulling = 0, kNormal = 1, kLoading = 2 };
    static constexpr const char* kLastRefreshKey = "PullRefreshTableView_LastRefresh";
    static constexpr const char* kReleaseText = "Release to refresh...";
    static constexpr const char* kPullText = "Pull down to refresh...";
    static constexpr const char* kLoadingText = "Loading...";
    static constexpr const char* kLastUpdatedFormat = "Last Updated: %@";
    static constexpr const char* kDatePattern = "MM/dd/yyyy hh:mm:a";
    static constexpr const char* kArrowImage = "blueArrow.png";
    static constexpr CGFloat kThreshold = 65;
    static constexpr CGFloat kLoadingInset = 60;
    static constexpr double kFlipSeconds = 0.18;

    explicit PullRefreshTableHeaderView(CGRect frame);

    std::int32_t state() const { return state_; }
    void setState(std::int32_t state);
    void refreshLastUpdatedDate();
    void pullRefreshScrollViewDidScroll(UIScrollView& scrollView);
    void pullRefreshScrollViewDidEndDragging(UIScrollView& scrollView);
    void pullRefreshScrollViewDataSourceDidFinishedLoading(UIScrollView& scrollView);
    std::weak_ptr<PullRefreshTableHeaderDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<PullRefreshTableHeaderDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::shared_ptr<UILabel>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<UILabel>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<UIImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<UIActivityIndicatorView>& activityView() const { return activityView_; }

private:
    std::weak_ptr<PullRefreshTableHeaderDelegate> delegate_;
    std::int32_t state_ = kNormal;
    std::shared_ptr<UILabel> lastUpdatedLabel_;
    std::shared_ptr<UILabel> statusLabel_;
    std::shared_ptr<UIImageView> arrowImage_;
    std::shared_ptr<UIActivityIndicatorView> activityView_;

    bool delegateIsLoading();
    void turnArrow(CGFloat angle);
};

}  // namespace velora::app
