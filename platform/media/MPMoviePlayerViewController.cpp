#include "platform/media/MPMoviePlayerViewController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UIScreen.h"

namespace velora::platform::media {

MPMoviePlayerViewController::MPMoviePlayerViewController(Url contentURL)
    : moviePlayer_(std::make_shared<MoviePlayerController>(std::move(contentURL))) {
    NotificationCenter::defaultCenter().addObserver(
        this, MoviePlayerController::kPlaybackDidFinishNotification, moviePlayer_.get(), [this](const Notification&) {
            if (auto self = weak_from_this().lock()) self->dismissViewControllerAnimated(true);
        });
}

MPMoviePlayerViewController::~MPMoviePlayerViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

std::shared_ptr<UIButton> MPMoviePlayerViewController::doneButton() {
    view();
    return doneButton_;
}

void MPMoviePlayerViewController::loadView() {
    const CGRect frame = UIScreen::mainScreen().applicationFrame();
    auto view = std::make_shared<UIView>(frame);
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::blackColor());

    auto bar = std::make_shared<UIView>(CGRect{{0, 0}, {frame.size.width, kControlBarHeight}});
    bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    bar->setBackgroundColor(UIColor::colorWithWhite(0, 0.6));
    doneButton_ = UIButton::buttonWithType(UIButtonType::RoundedRect);
    doneButton_->setFrame({{8, 7}, {64, 30}});
    doneButton_->setTitle(kDoneButtonTitle);
    doneButton_->addTarget(weak_from_this(), [this](UIControl&) { moviePlayer_->stop(); });
    bar->addSubview(doneButton_);
    view->addSubview(bar);
    setView(std::move(view));
}

void MPMoviePlayerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    moviePlayer_->play();
}

void presentMoviePlayerViewControllerAnimated(UIViewController& host,
                                              const std::shared_ptr<MPMoviePlayerViewController>& player) {
    player->setModalTransitionStyle(UIModalTransitionStyle::CrossDissolve);
    host.presentViewController(player, true);
}

}  // namespace velora::platform::media
