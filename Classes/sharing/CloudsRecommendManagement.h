#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Asks the user, at an interval or on demand, to recommend the application
// by microblog (the compose screen in recommend mode) or by mail. The
// interval runs from the recommend record (RecommendRecord): the home
// screen's check shows the choice when the days part of the months-and-days
// difference from the stored time to now is over 14; months are not
// counted. A stored time that cannot be read is not due, and the record
// starts again from now.
//
// A view controller used only as a coordinator; its view is never shown.
// Callers set the presenting controller (not owned) first. Main thread.
class CloudsRecommendManagement : public UIViewController,
                                  public UIAlertViewDelegate,
                                  public MFMailComposeViewControllerDelegate {
public:
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kMicroblogTitle = "微博推荐";
    static constexpr const char* kMailTitle = "邮件推荐";
    static constexpr int kMailErrorTag = 101;
    static constexpr int kDueAfterDays = 14;
    static constexpr const char* kNoComposerText = "IOS版本过低,iOS4.0以上才支持程序内发送邮件!";
    static constexpr const char* kMailErrorTitle = "错误提示";
    static constexpr const char* kMailErrorText = "邮件分享错误，请检查邮件配置";
    static constexpr const char* kMailSubject = "新邮件";
    static constexpr const char* kMailAppPrefix = "mailto:?cc=&subject=Velora推荐";

    static CloudsRecommendManagement& shareCloudsRecommendManagement();

    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(std::weak_ptr<UIViewController> controller) {
        rootViewController_ = std::move(controller);
    }
    bool isPopupWay() const { return isPopupWay_; }

    // YES runs the interval check; NO restarts the interval.
    void cloudsRecommendEvent(bool check);
    // Shows the choice; `popupWay` says the interval check raised it.
    void cloudsRecommendSheet(bool popupWay);
    // Shows the choice when the interval from the stored time has passed.
    void popupUIActionSheet(const std::optional<std::string>& storedTime);
    // The user recommended the application: the interval starts again.
    static void setIsPopupUIActionSheet();

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result, const ErrorRef& error) override;

    void showMailPicker();
    void displayMailComposerSheet();
    static void launchMailAppOnDevice();

private:
    bool isPopupWay_ = false;
    std::weak_ptr<UIViewController> rootViewController_;

    template <class T>
    std::weak_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    void openComposeScreen();
};

}  // namespace velora::app
