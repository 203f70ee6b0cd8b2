#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/controls/NibConnections.h"
#include "platform/ui/controls/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIView.h"
#include "Classes/uikit/RefreshViewDelegate.h"
#include "Classes/Namespace.h"

namespace velora::app {

// The pull-to-refresh header over a scroll view, built from the interface
// file "RefreshView". The owner forwards its scroll view's dragging and
// scrolling; a release pulled down 60 points or more asks the delegate to
// refresh, and the owner starts and stops the loading. Each header keeps its
// last-update text in the user defaults under "PullRefreshTableView_LastRefresh_Image"
// followed by its id. The owner and the delegate are not owned (the owner
// holds the header as its subview). Main thread only.
class RefreshView : public UIView, public NibConnectable {
public:
    static constexpr const char* kInterfaceFile = "RefreshView";
    static constexpr const char* kLastRefreshKey = "PullRefreshTableView_LastRefresh_Image";
    static constexpr const char* kPullText = "下拉可以刷新...";
    static constexpr const char* kReleaseText = "松开即刷新...";
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kLastUpdateFormat = "最后更新时间: %@";
    static constexpr const char* kLastUpdateDatePattern = "YYYY-MM-dd HH:mm:ss";
    static constexpr const char* kBackgroundColor = "ABCEE5";
    static constexpr CGFloat kThreshold = 60;
    static constexpr CGRect kFrame{{0, -60}, {820, 60}};
    static constexpr double kLoadingAnimationSeconds = 0.3;
    // Not quite a half turn.
    static constexpr CGFloat kArrowTurn = 3.14;

    explicit RefreshView(CGRect frame = {});
    // The first object of the interface file.
    static std::shared_ptr<RefreshView> loadFromInterfaceFile();

    void setupWithOwner(const std::shared_ptr<UIScrollView>& owner, std::weak_ptr<RefreshViewDelegate> delegate);
    void startLoading();
    void stopLoading();
    void scrollViewWillBeginDragging(UIScrollView& scrollView);
    void scrollViewDidScroll(UIScrollView& scrollView);
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate);

    bool isLoading() const { return isLoading_; }
    bool isDragging() const { return isDragging_; }
    const UIEdgeInsets& contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets insets) { contentInset_ = insets; }
    const std::optional<std::string>& refreshIdStr() const { return refreshIdStr_; }
    void setRefreshIdStr(std::optional<std::string> id) { refreshIdStr_ = std::move(id); }
    std::string lastRefreshKey() const;

    const std::shared_ptr<UIImageView>& refreshArrowImageView() const { return refreshArrowImageView_; }
    const std::shared_ptr<UIActivityIndicatorView>& refreshIndicator() const { return refreshIndicator_; }
    const std::shared_ptr<UILabel>& refreshStatusLabel() const { return refreshStatusLabel_; }
    const std::shared_ptr<UILabel>& refreshLastUpdatedTimeLabel() const { return refreshLastUpdatedTimeLabel_; }
    const std::shared_ptr<UIView>& freshbgColor() const { return freshbgColor_; }

    void declareNibConnections(NibConnections& connections) override;

private:
    std::shared_ptr<UIImageView> refreshArrowImageView_;
    std::shared_ptr<UIActivityIndicatorView> refreshIndicator_;
    std::shared_ptr<UILabel> refreshStatusLabel_;
    std::shared_ptr<UILabel> refreshLastUpdatedTimeLabel_;
    std::shared_ptr<UIView> freshbgColor_;
    std::weak_ptr<UIScrollView> owner_;
    bool isLoading_ = false;
    bool isDragging_ = false;
    std::weak_ptr<RefreshViewDelegate> delegate_;
    UIEdgeInsets contentInset_;
    std::optional<std::string> refreshIdStr_;

    void followPullWhileLoading(UIScrollView& scrollView, CGFloat y) const;
    void showPullState(CGFloat y);
    void stampLastUpdate();
};

}  // namespace velora::app
