/*
 * Runs a pull-to-refresh header whose views are connected from an interface file. After
 * loadFromInterfaceFile, setupWithOwner must attach the header before it can move its scroll view.
 * Dragging changes the text and arrow, and a long enough pull calls the delegate, but loading
 * starts only when startLoading is called and lasts until stopLoading. isLoading_ selects between
 * the pull display and the inset handling, and contentInset_ is the resting inset that both
 * loading methods build on.
 */
#include "Classes/uikit/RefreshView.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/nib/UINib.h"
#include "Classes/uikit/UIColorExtend.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kClassName = "RefreshView";
constexpr const char* kMorning = "上午";
constexpr const char* kAfternoon = "下午";

// Outlets are null when the header was made by its constructor instead of from the interface file,
// so each view change passes through this check. Callers name T explicitly because a lambda's type
// cannot be deduced as a std::function.
template <class T>
void setIfPresent(const std::shared_ptr<T>& view, const std::function<void(T&)>& change) {
    if (view) change(*view);
}

}  // namespace

RefreshView::RefreshView(CGRect frame) : UIView(frame) {}

std::shared_ptr<RefreshView> RefreshView::loadFromInterfaceFile() {
    // The static initialiser registers the factory once, before the first load, so that the
    // interface file can create this class by name.
    static const bool registered = [] {
        UINib::registerClass(kClassName, [] { return std::make_shared<RefreshView>(); });
        return true;
    }();
    (void)registered;
    const auto objects = UINib::loadNibNamed(kInterfaceFile, nullptr);
    // The result is null when the file yields no objects or when its first object is of another
    // class, so callers must check it.
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<RefreshView>(objects.front());
}

void RefreshView::declareNibConnections(NibConnections& connections) {
    connections.outlet("refreshArrowImageView", refreshArrowImageView_);
    connections.outlet("refreshIndicator", refreshIndicator_);
    connections.outlet("refreshStatusLabel", refreshStatusLabel_);
    connections.outlet("refreshLastUpdatedTimeLabel", refreshLastUpdatedTimeLabel_);
    connections.outlet("freshbgColor", freshbgColor_);
}

// Headers need distinct ids to keep separate times: id "news" gives a key ending in "_Imagenews",
// while headers without an id share the bare key.
std::string RefreshView::lastRefreshKey() const { return kLastRefreshKey + refreshIdStr_.value_or(""); }

void RefreshView::setupWithOwner(const std::shared_ptr<UIScrollView>& owner,
                                 std::weak_ptr<RefreshViewDelegate> delegate) {
    owner_ = owner;
    delegate_ = std::move(delegate);
    // shared_from_this requires the header to be held by a shared_ptr already, which is why this
    // cannot happen in the constructor. Index 0 puts it behind the owner's other subviews.
    if (owner) owner->insertSubviewAtIndex(shared_from_this(), 0);
    // A top of -60 with a height of 60 places the header just above the content, so it appears
    // only when the content is pulled down.
    setFrame(kFrame);
    setIfPresent<UIView>(freshbgColor_,
                         [](UIView& background) { background.setBackgroundColor(UIColorExtend::getColor(kBackgroundColor)); });
    setIfPresent<UIActivityIndicatorView>(refreshIndicator_, [](auto& spinner) { spinner.stopAnimating(); });
}

void RefreshView::scrollViewWillBeginDragging(UIScrollView&) {
    // The saved text is read again at each drag, so an id set after setup takes effect at the next
    // pull.
    const Value stored = UserDefaults::standardUserDefaults().stringForKey(lastRefreshKey());
    setIfPresent<UILabel>(refreshLastUpdatedTimeLabel_,
                          [&](UILabel& label) { label.setText(stored.isString() ? stored.string() : ""); });
    if (!isLoading_) isDragging_ = true;
}

void RefreshView::scrollViewDidScroll(UIScrollView& scrollView) {
    const CGFloat y = scrollView.contentOffset().y;
    if (isLoading_) {
        followPullWhileLoading(scrollView, y);
        return;
    }
    if (isDragging_ && y < 0) showPullState(y);
}

void RefreshView::followPullWhileLoading(UIScrollView& scrollView, CGFloat y) const {
    // Scrolled past the top, the list gets its resting inset back. Between 0 and -60 the inset
    // grows with the pull: a resting top of 10 and an offset of -40 give 50. Further down the
    // inset is left as it is.
    if (y > 0) {
        scrollView.setContentInset(contentInset_);
    } else if (y >= -kThreshold) {
        UIEdgeInsets insets = contentInset_;
        insets.top = contentInset_.top - y;
        scrollView.setContentInset(insets);
    }
}

void RefreshView::showPullState(CGFloat y) {
    const bool beyond = y < -kThreshold;
    beginAnimations("");
    setIfPresent<UILabel>(refreshStatusLabel_, [&](UILabel& label) { label.setText(beyond ? kReleaseText : kPullText); });
    setIfPresent<UIImageView>(refreshArrowImageView_, [&](UIImageView& arrow) {
        arrow.setTransform(beyond ? CGAffineTransform::makeRotation(kArrowTurn) : CGAffineTransform::identity());
    });
    commitAnimations();
}

void RefreshView::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
    if (isLoading_) return;
    isDragging_ = false;
    // The header does not enter loading by itself; the delegate's side has to call startLoading.
    if (scrollView.contentOffset().y <= -kThreshold) {
        if (auto delegate = delegate_.lock()) delegate->refreshViewDidCallBack();
    }
}

void RefreshView::startLoading() {
    // Set before the offset changes, so that any scroll event forwarded meanwhile takes the
    // loading branch instead of the pull display.
    isLoading_ = true;
    const auto owner = owner_.lock();
    beginAnimations("");
    setAnimationDuration(kLoadingAnimationSeconds);
    if (owner) {
        owner->setContentOffset({0, -kThreshold});
        UIEdgeInsets insets = contentInset_;
        // Room for the header is added to the resting inset: a top of 10 becomes 70. The sum is
        // made on a copy, so stopLoading can restore contentInset_ unchanged.
        insets.top += kThreshold;
        owner->setContentInset(insets);
    }
    setIfPresent<UILabel>(refreshStatusLabel_, [](UILabel& label) { label.setText(kLoadingText); });
    setIfPresent<UIImageView>(refreshArrowImageView_, [](UIImageView& arrow) { arrow.setHidden(true); });
    setIfPresent<UIActivityIndicatorView>(refreshIndicator_, [](auto& spinner) { spinner.startAnimating(); });
    commitAnimations();
}

void RefreshView::stopLoading() {
    isLoading_ = false;
    const auto owner = owner_.lock();
    beginAnimations("");
    setAnimationDuration(kLoadingAnimationSeconds);
    if (owner) {
        owner->setContentInset(contentInset_);
        owner->setContentOffset({0, 0});
    }
    // startLoading only hides the arrow and leaves it turned from the pull, so it is set upright
    // here before it is shown again.
    setIfPresent<UIImageView>(refreshArrowImageView_,
                              [](UIImageView& arrow) { arrow.setTransform(CGAffineTransform::identity()); });
    commitAnimations();
    // No result is passed in, so each call records the current time, whatever the outcome of the
    // load.
    stampLastUpdate();
    setIfPresent<UIImageView>(refreshArrowImageView_, [](UIImageView& arrow) { arrow.setHidden(false); });
    setIfPresent<UIActivityIndicatorView>(refreshIndicator_, [](auto& spinner) { spinner.stopAnimating(); });
}

void RefreshView::stampLastUpdate() {
    DateFormatter formatter(kLastUpdateDatePattern);
    formatter.setAMSymbol(kMorning);
    formatter.setPMSymbol(kAfternoon);
    const std::string text = format(kLastUpdateFormat, formatter.stringFromNow());
    setIfPresent<UILabel>(refreshLastUpdatedTimeLabel_, [&](UILabel& label) { label.setText(text); });
    auto& defaults = UserDefaults::standardUserDefaults();
    // The complete label text is saved, prefix included, because scrollViewWillBeginDragging shows
    // it without formatting.
    defaults.setObject(Value(text), lastRefreshKey());
    defaults.synchronize();
}

}  // namespace velora::app
