#pragma once

#include <memory>
#include <string>

#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// What the registration sheet and the new-password screen share: the
// platform's message composer with one prepared text, its outcome told by a
// short notice (a 200 × 100 box in the middle of the screen, gone after
// 1.5 s) and the no-network alert. Main thread.
class SmsSheetViewController : public UIViewController, public MFMessageComposeViewControllerDelegate {
public:
    static constexpr const char* kAlertTitle = "提示";
    static constexpr const char* kOkTitle = "确定";
    static constexpr const char* kNoNetworkMessage = "无网路连接，请检查您手机的网路设备!";
    static constexpr const char* kNoSmsNotice = "设备需要配置配置短信功能";
    static constexpr const char* kCancelledNotice = "短信发送取消";
    static constexpr const char* kSentNotice = "短信发送成功";
    static constexpr const char* kFailedNotice = "短信发送失败";
    static constexpr const char* kNotSentNotice = "短信没有发送";
    static constexpr CGSize kNoticeSize{200, 100};
    static constexpr double kNoticeSeconds = 1.5;

    // The screen's interface file and the tag that tells its notice apart.
    SmsSheetViewController(std::string nibName, int noticeTag)
        : UIViewController(std::move(nibName)), noticeTag_(noticeTag) {}

    // Whether the composer exists here and can send text messages.
    static bool canComposeSms();

    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& composer,
                                                         MessageComposeResult result) override;
    void getMaskView(const std::string& text);
    std::shared_ptr<UILabel> getMaskLabel(const std::string& text) const;
    void handleTimer();
    void showAlert() const;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

protected:
    // Presents a composer with the text addressed to the one recipient.
    void displaySMSComposerSheet(const std::string& text, const std::string& recipient);

private:
    int noticeTag_;
};

}  // namespace velora::app
