#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/sharing/microblog/MicroblogSignInListener.h"
#include "Classes/sharing/oauth/Oa1ServiceTicket.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Posts a short text to Sina and Tencent Weibo: the invitation to use the
// product (recommend mode, editable) or a share link's text handed in by
// the caller (share mode, not editable). The view comes from the interface
// file kNibName. Sina posts go through the Sina client, Tencent sign-in and
// posts through the share kit; posting follows the switches alone, and a
// switch reads on only once its service is signed in (turning it on signs
// in first).
//
// A Tencent post counts only when the exchange succeeded and the reply's
// "ret" is 0. Replies that arrive after the screen has gone are dropped.
// Make it with std::make_shared. Main thread.
class MicroBoRecommendViewController : public UIViewController,
                                       public UITextViewDelegate,
                                       public SinaMicroblogDelegate,
                                       public SinaMicroblogRequestDelegate,
                                       public MicroblogSignInListener {
public:
    static constexpr const char* kNibName = "MicroBoRecommendViewController";
    static constexpr const char* kWeiboInspectionNotification = "WeiboInspectionNotice";
    static constexpr const char* kShareTitle = "微博分享";
    static constexpr const char* kRecommendTitle = "微博推荐";
    static constexpr const char* kCloseTitle = "关 闭";
    static constexpr const char* kPublishTitle = "发 布";
    static constexpr const char* kTooShortText = "请输入至少10个文字!";
    static constexpr const char* kTooLongText = "超出文字限制!";
    static constexpr const char* kNoTargetText = "至少选择一种推荐方式!";
    static constexpr const char* kShareSucceededText = "分享成功，Velora感谢您的支持!";
    static constexpr const char* kRecommendSucceededText = "推荐成功，Velora感谢您的支持!";
    static constexpr const char* kShareFailedText = "分享失败，Velora感谢您的支持！";
    static constexpr const char* kSinaRecommendFailedText = "新浪微博推荐失败，Velora感谢您的支持!";
    static constexpr const char* kTencentSignInFailedText = "腾讯微博授权失败";
    static constexpr const char* kTencentSignedInText = "腾讯微博授权成功！";
    static constexpr const char* kSinaSignedInText = "新浪微博授权成功！";
    static constexpr const char* kSinaSignInFailedText = "新浪微博授权失败";
    static constexpr const char* kTencentRecommendFailedText = "腾讯微博推荐失败，请稍后再试!";

    explicit MicroBoRecommendViewController(std::optional<std::string> nibName = kNibName);
    ~MicroBoRecommendViewController() override;

    // Gives the screen a close button and presents it in a form sheet whose
    // bar takes the share screens' tint.
    static void presentInSheet(const std::shared_ptr<MicroBoRecommendViewController>& screen,
                               UIViewController& presenter, bool animated = true);

    bool isOutShare() const { return isOutShare_; }
    void setIsOutShare(bool outShare) { isOutShare_ = outShare; }
    // The share-mode text, copied.
    const std::string* sharedText() const { return shareText_ ? &*shareText_ : nullptr; }
    void shareText(const std::string& text) { shareText_ = text; }
    bool isCloseButton() const { return isCloseButton_; }
    void setIsCloseButton(bool closeButton) { isCloseButton_ = closeButton; }
    const std::shared_ptr<SinaMicroblog>& sinaMicroblog() const { return sinaMicroblog_; }
    void setSinaMicroblog(std::shared_ptr<SinaMicroblog> client) { sinaMicroblog_ = std::move(client); }
    const std::shared_ptr<TMBEngine>& tcWeiBoEngine() const { return tcWeiBoEngine_; }
    void setTcWeiBoEngine(std::shared_ptr<TMBEngine> engine) { tcWeiBoEngine_ = std::move(engine); }

    const std::shared_ptr<UITextView>& messText() const { return messText_; }
    const std::shared_ptr<UILabel>& countlabel() const { return countlabel_; }
    const std::shared_ptr<UISwitch>& sinaSwitch() const { return sinaSwitch_; }
    const std::shared_ptr<UISwitch>& tencentSwitch() const { return tencentSwitch_; }

    void declareNibConnections(NibConnections& connections) override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Actions.
    void sinaAuthorizedEvents(UISwitch& sender);
    void tencentAuthorizedEvents(UISwitch& sender);
    void beganToRecommend();
    void cancel();

    void textViewDidBeginEditing(UITextView& textView) override;
    void textViewDidChange(UITextView& textView) override;
    void textViewDidEndEditing(UITextView& textView) override;

    void sinamicroblogDidLogIn(SinaMicroblog& client) override;
    void sinamicroblogDidLogOut(SinaMicroblog& client) override;
    void sinamicroblogLogInDidCancel(SinaMicroblog& client) override;
    void sinamicroblogLogInDidFailWithError(SinaMicroblog& client, const ErrorRef& error) override;
    void sinamicroblogAccessTokenInvalidOrExpired(SinaMicroblog& client, const ErrorRef& error) override;
    void requestDidFailWithError(SinaMicroblogRequest* request, const ErrorRef& error) override;
    void requestDidFinishLoadingWithResult(SinaMicroblogRequest& request, const Value& result) override;

    void txSuccess(const Value& reply) override;
    void txError(const Value& error) override;
    void sendRecordTicketFinished(const Oa1ServiceTicket& ticket, const Bytes& data);
    void sendRecordTicketFailed(const Oa1ServiceTicket& ticket, const ErrorRef& error);

    // The engine's own post and sign-in results, which nothing here starts.
    void tencentRecommended(const std::string& text);
    void onPostMsgSucceed(const Value& result);
    void onPostMsgFailed(const ErrorRef& error);
    void onSuccessLogin();
    void onFailureLogin(const ErrorRef& error);

private:
    std::shared_ptr<SinaMicroblog> sinaMicroblog_;
    std::shared_ptr<TMBEngine> tcWeiBoEngine_;
    bool isCloseButton_ = false;
    bool isSinaRecommend_ = false;
    bool isOutShare_ = false;
    std::optional<std::string> shareText_;
    std::shared_ptr<UILabel> countlabel_;
    std::shared_ptr<UISwitch> sinaSwitch_;
    std::shared_ptr<UISwitch> tencentSwitch_;
    std::shared_ptr<UITextView> messText_;

    template <class T>
    std::weak_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    void sinaInstantiation();
    void tencentInstantiation();
    void setUpText();
    void setUpBars();
    // The text the view shows when left empty.
    std::string presetText() const;
    void sinaRecommended(const std::string& text);
    void startTXPhotoWeibo(const std::string& text);
    void shareSuccess();
    void recordRecommendation();
    void updateCounter();
    static bool mayReachService();
    static void showAlertMessage(const std::string& message);
};

}  // namespace velora::app
