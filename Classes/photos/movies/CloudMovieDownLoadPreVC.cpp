/*
 * Shows a video's download progress, plays the file once it is saved and leaves when playback
 * ends. Appearing registers the notification callbacks; progress and finish posts concern every
 * download, so each is matched against the model's content ID or file path. Presenting the player
 * makes the screen disappear, which drops all observers but the one for playback end, and that one
 * pops the screen. The toolbar sits in the navigation controller's view, so it has to be added and
 * removed by hand along with the screen.
 */
#include "Classes/photos/movies/CloudMovieDownLoadPreVC.h"

#include "Classes/photos/webimages/CiWebImageManager.h"
#include "Classes/photos/movies/CloudVideoFile.h"
#include "Classes/session/Common.h"
#include "Classes/session/transfers/DownloadTask.h"
#include "Classes/session/transfers/Downloader.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MPMoviePlayerViewController.h"
#include "platform/ui/controls/UIButton.h"
#include "platform/ui/controllers/UINavigationController.h"

namespace velora::app {

namespace {

constexpr const char* kPlaceholderImage = "photoDefault";

// Only the size of the frame passed in matters, as the centre replaces its origin: a 75 by 75 view
// centred on (394, 250) starts at (356.5, 212.5). Returning the view lets the call sit inside
// addSubview.
std::shared_ptr<UIView> centred(std::shared_ptr<UIView> view, CGPoint centre) {
    view->setCenter(centre);
    return view;
}

UIColor pressedGreen() { return UIColor::colorWithRed(0, 1, 0, 1); }

}  // namespace

// The manager is held as a raw pointer and not owned, so one passed in must outlive the screen.
CloudMovieDownLoadPreVC::CloudMovieDownLoadPreVC(CiWebImageManager* manager) : imageManager_(manager) {}

CloudMovieDownLoadPreVC::~CloudMovieDownLoadPreVC() {
    // The observers capture a raw this, and the navigation controller's view may outlive the
    // screen, so both ties are cut here.
    stopObserving();
    removeToolbar();
}

CiWebImageManager& CloudMovieDownLoadPreVC::imageManager() const {
    return imageManager_ ? *imageManager_ : CiWebImageManager::sharedManager();
}

std::string CloudMovieDownLoadPreVC::contentID() const {
    // Empty when there is no model or the model has no ID; the progress handler treats empty as no
    // match.
    return movieFileModel_ ? movieFileModel_->contentID().value_or("") : std::string();
}

void CloudMovieDownLoadPreVC::viewDidLoad() {
    UIViewController::viewDidLoad();
    setTitle(kLoadingTitle);
    view()->setBackgroundColor(UIColor::whiteColor());
    auto background = std::make_shared<UIImageView>(CGRect{{0, 18}, {817, 690}});
    background->setImage(UIImage::imageNamed("background"));
    view()->addSubview(background);

    movieThumbImageView_ = std::make_shared<UIImageView>(CGRect{{100, 100}, {75, 75}});
    movieThumbImageView_->setContentMode(UIViewContentMode::ScaleAspectFit);
    view()->addSubview(centred(movieThumbImageView_, kThumbCenter));
    // Runs after the image view is made, because it writes to it at once.
    showThumbnail();

    movieNameLbl_ = std::make_shared<UILabel>(CGRect{{100, 200}, {150, 20}});
    movieNameLbl_->setTextAlignment(UITextAlignment::Center);
    movieNameLbl_->setBackgroundColor(UIColor::clearColor());
    const std::string name = movieFileModel_ ? movieFileModel_->contentName().value_or("") : std::string();
    movieNameLbl_->setText(Common::getMovieNameByFullName(name));
    view()->addSubview(centred(movieNameLbl_, kNameCenter));

    movieDownLoadProgressView_ = std::make_shared<UIProgressView>(CGRect{{100, 250}, {150, 10}});
    view()->addSubview(centred(movieDownLoadProgressView_, kProgressCenter));
    creatToolbar();
}

// The cached thumbnail at once; otherwise the placeholder until the
// download of the thumbnail ends.
void CloudMovieDownLoadPreVC::showThumbnail() {
    // Set first so that the early return below, for a missing or unparsable address, still leaves
    // a picture.
    movieThumbImageView_->setImage(UIImage::imageNamed(kPlaceholderImage));
    const auto address = movieFileModel_ ? movieFileModel_->thumbnailURL() : std::nullopt;
    const auto url = address ? Url::parse(*address) : std::nullopt;
    if (!url) return;
    if (UIImageRef cached = imageManager().imageWithURL(*url)) return movieThumbImageView_->setImage(cached);
    auto self = std::static_pointer_cast<CloudMovieDownLoadPreVC>(shared_from_this());
    // The delegate pointer aliases the screen's own shared_ptr, so it shares ownership with it
    // while pointing at the delegate base.
    imageManager().downloadWithURL(url, std::shared_ptr<CiWebImageManagerDelegate>(self, this));
}

void CloudMovieDownLoadPreVC::webImageManagerDidFinishWithImage(CiWebImageManager&, const UIImageRef& image) {
    // A null image leaves the current picture in place.
    if (movieThumbImageView_ && image) movieThumbImageView_->setImage(image);
}

void CloudMovieDownLoadPreVC::creatToolbar() {
    navToolbar_ = std::make_shared<UIToolbar>(kToolbarFrame);
    navToolbar_->setBarStyle(UIBarStyle::Default);
    navToolbar_->setClipsToBounds(true);
    // With no navigation controller yet, the toolbar is still built but stays unattached;
    // viewDidAppear tries again.
    if (auto navigation = navigationController()) navigation->view()->addSubview(navToolbar_);

    auto bar = std::make_shared<UIImageView>(CGRect{{0, 0}, {818, 48}});
    bar->setImage(UIImage::imageNamed("musicbar.png"));
    bar->sizeToFit();
    navToolbar_->addSubview(bar);

    auto back = UIButton::buttonWithType(UIButtonType::Custom);
    back->setFrame({{10, 8}, {60, 30}});
    back->setBackgroundImage(UIImage::imageNamed("butBack2.png"));
    back->setTitle(std::string(kBackTitle));
    back->setTitleColor(UIColor::whiteColor());
    back->setTitleColor(pressedGreen(), UIControlStateHighlighted);
    back->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
    // Weak, because the screen owns the toolbar and through it this button; a strong capture could
    // keep the screen alive.
    std::weak_ptr<CloudMovieDownLoadPreVC> self = std::static_pointer_cast<CloudMovieDownLoadPreVC>(shared_from_this());
    back->addTarget(self, [self](UIControl&) {
        if (auto screen = self.lock()) screen->clickBack();
    });
    navToolbar_->addSubview(back);

    auto title = std::make_shared<UILabel>(CGRect{{344, 5}, {100, 30}});
    title->setBackgroundColor(UIColor::clearColor());
    title->setTextAlignment(UITextAlignment::Center);
    title->setTextColor(UIColor::whiteColor());
    title->setText(kLoadingTitle);
    navToolbar_->addSubview(title);
}

void CloudMovieDownLoadPreVC::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The toolbar goes with the screen; it comes back when the screen does.
    if (navToolbar_ && !navToolbar_->superview()) {
        if (auto navigation = navigationController()) navigation->view()->addSubview(navToolbar_);
    }
    // Clears the playback observer that viewWillDisappear leaves behind, which would otherwise be
    // registered twice and handle one ending twice.
    stopObserving();
    observeAll();
}

// Also runs when the player covers the screen, so playback end is registered again straight after
// everything is dropped. Swapping those two calls would leave the screen deaf to the ending, and
// it would never pop.
void CloudMovieDownLoadPreVC::viewWillDisappear(bool animated) {
    removeToolbar();
    stopObserving();
    observePlaybackEnd();
    UIViewController::viewWillDisappear(animated);
}

void CloudMovieDownLoadPreVC::viewDidUnload() {
    stopObserving();
    UIViewController::viewDidUnload();
}

// The queue posts progress on the main thread; should a post come from
// elsewhere, the values are carried over to the main thread, where the bar is.
void CloudMovieDownLoadPreVC::observeAll() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    std::weak_ptr<CloudMovieDownLoadPreVC> self = std::static_pointer_cast<CloudMovieDownLoadPreVC>(shared_from_this());
    center.addObserver(this, Downloader::kDownloadSingleFinishedNotification, nullptr, [this](const Notification& note) {
        // The sender is untyped, so the cast relies on the poster passing an Array. Entry 1 is
        // used as the saved path, hence the need for at least two entries.
        const auto* finished = static_cast<const Array*>(note.sender);
        if (finished && finished->size() > 1) notificationDownLoadTaskSingleFinish(finished->get(1).string());
    });
    center.addObserver(this, UpDownloaderCommon::kReachabilityChangedNotification, nullptr,
                       [this](const Notification&) { notificationReachabilityChanged(); });
    // This callback holds a weak pointer where the others use this: the work passed to
    // performOnMain may run after the screen has gone, when removing the observer no longer helps.
    // ID and progress are copied out so the task pointer is not used after the post.
    center.addObserver(this, Downloader::kDownloadProgressNotification, nullptr, [self](const Notification& note) {
        const auto* task = static_cast<const DownloadTask*>(note.sender);
        if (!task) return;
        performOnMain([self, id = task->contentID(), progressed = task->progressed()] {
            if (auto screen = self.lock()) screen->notificationDownloadProgress(id, progressed);
        });
    });
    observePlaybackEnd();
}

void CloudMovieDownLoadPreVC::observePlaybackEnd() {
    // The callback does not look at which player ended; any playback end that reaches it pops the
    // screen.
    NotificationCenter::defaultCenter().addObserver(this, MoviePlayerController::kPlaybackDidFinishNotification,
                                                    nullptr, [this](const Notification&) { notificationMoviePlayFinish(); });
}

void CloudMovieDownLoadPreVC::stopObserving() { NotificationCenter::defaultCenter().removeObserver(this); }

void CloudMovieDownLoadPreVC::removeToolbar() {
    if (navToolbar_) navToolbar_->removeFromSuperview();
}

void CloudMovieDownLoadPreVC::notificationDownloadProgress(const std::string& id, float progressed) {
    // Drops progress of other downloads, posts without an ID, and posts that come before the bar
    // exists.
    if (id.empty() || id != contentID() || !movieDownLoadProgressView_) return;
    // The version is compared as a number, so "10.0" counts as later than 5, which a text
    // comparison would get wrong.
    const bool animated = Value(Device::current().systemVersion()).floatValue() >= 5;
    movieDownLoadProgressView_->setProgress(progressed, animated);
}

void CloudMovieDownLoadPreVC::notificationDownLoadTaskSingleFinish(const std::string& savedPath) {
    const auto ours = cloudVideoFilePath(contentID());
    // The match is on the exact path string, so the downloader must save under the very path
    // cloudVideoFilePath gives for this ID.
    if (!ours || savedPath != *ours) return;
    // From here control returns through notificationMoviePlayFinish.
    presentModalViewController(std::make_shared<MPMoviePlayerViewController>(Url::fileURLWithPath(*ours)), false);
}

void CloudMovieDownLoadPreVC::notificationMoviePlayFinish() {
    // Needed although viewWillDisappear removed the toolbar: viewDidAppear puts it back if the
    // screen reappears before this call.
    removeToolbar();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

void CloudMovieDownLoadPreVC::notificationReachabilityChanged() {
    // Asks for the current state instead of reading the notification, so the title also returns to
    // loading when the network does.
    setTitle(UpDownloaderCommon::networkAvailable() ? kLoadingTitle : kOfflineTitle);
}

void CloudMovieDownLoadPreVC::clickBack() {
    // Observers go before the animated pop starts, so a download that finishes during the
    // animation cannot present the player on a departing screen.
    stopObserving();
    removeToolbar();
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace velora::app
