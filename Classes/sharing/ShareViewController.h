#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Classes/SDK/TencentMicroblogSDK/TMBEngine.h"
#include "Classes/sharing/microblog/MicroblogSignInListener.h"
#include "Classes/sharing/oauth/Oa1FetchDelegate.h"
#include "Classes/sharing/oauth/Oa1ServiceTicket.h"
#include "Classes/sharing/sina/SinaMicroblog.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/controls/UISwitch.h"
#include "platform/ui/text/UITextView.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

class AppContextManagement;

// The picture share screen ("拼图分享"): the user writes 10 to 140
// characters about a finished collage and posts it, with the picture, to
// each service whose switch is on and whose account is bound: Sina through
// the Sina client, Tencent through the share kit. A third switch stands for
// the maker's own microblog, which is not supported. The binding and switch
// flags live in the session state; the screen clears both bindings when it
// goes, so every new share screen starts unbound. A switch reads on only
// for a bound service: turning it on while unbound starts the sign-in and
// leaves it off until the sign-in binds the service.
//
// The text is remembered after each change, so leaving the text view and
// entering it again keeps what was typed. A Tencent post counts only when
// the exchange succeeded and the reply's "ret" is 0. Replies that arrive
// after the screen has gone are dropped. Make it with std::make_shared.
// Main thread.
class ShareViewController : public UIViewController,
                            public UITextViewDelegate,
                            public SinaMicroblogDelegate,
                            public SinaMicroblogRequestDelegate,
                            public MicroblogSignInListener {
public:
    static constexpr const char* kTitle = "拼图分享";
    static constexpr const char* kPlaceholder = "说点什么";
    static constexpr const char* kPublishTitle = "发布";
    static constexpr const char* kBackTitle = "返回";
    static constexpr const char* kBackgroundImage = "sharebg.png";
    enum SwitchTag { kSinaTag = 0, kTencentTag = 1, kOwnMicroblogTag = 2 };
    static constexpr CGFloat kSwitchX = 660;
    static constexpr CGFloat kOwnMicroblogSwitchY = 232;
    static constexpr CGFloat kSinaSwitchY = 273;
    static constexpr CGFloat kTencentSwitchY = 310;

    static constexpr const char* kTooShortText = "请输入至少10个文字";
    static constexpr const char* kTooLongText = "超出文字限制!";
    static constexpr const char* kNoTargetText = "至少选择一种分享方式";
    static constexpr const char* kNotSupportedText = "暂不支持";
    static constexpr const char* kSharedText = "分享成功";
    static constexpr const char* kSinaRepeatedText = "Error:20019,30秒内请勿分享重复信息！";
    static constexpr const char* kSinaPostFailedText = "分享新浪微博失败,您可能未登录或登录超时!";
    static constexpr const char* kTencentPostFailedText = "分享腾讯微博失败,,您可能未登录或登录超时!";
    static constexpr const char* kTencentCreateFailedText = "分享腾讯微博失败,您可能未登录或登录超时！";
    static constexpr const char* kSinaSignedInText = "登录新浪微博成功";
    static constexpr const char* kSinaSignInFailedText = "登录新浪微博失败";
    static constexpr const char* kTencentSignedInText = "腾讯微博登录成功";
    static constexpr const char* kTencentBoundText = "登录腾讯微博成功";
    static constexpr const char* kSinaKitSignedInText = "新浪微博登录成功";
    static constexpr const char* kMessageTitle = "消息";
    static constexpr const char* kMessageButton = "OK";

    ShareViewController();
    explicit ShareViewController(std::optional<std::string> nibName);
    ~ShareViewController() override;

    const std::string& imagePath() const { return imagePath_; }
    void setImagePath(std::string path) { imagePath_ = std::move(path); }
    void setShareImagePath(std::string path) { setImagePath(std::move(path)); }
    const std::shared_ptr<SinaMicroblog>& sinaMicroblog() const { return sinaMicroblog_; }
    void setSinaMicroblog(std::shared_ptr<SinaMicroblog> client) { sinaMicroblog_ = std::move(client); }
    const std::shared_ptr<TMBEngine>& tcWeiBoEngine() const { return tcWeiBoEngine_; }
    void setTcWeiBoEngine(std::shared_ptr<TMBEngine> engine) { tcWeiBoEngine_ = std::move(engine); }
    const std::optional<std::string>& str() const { return str_; }

    const std::shared_ptr<UITextView>& messText() const { return messText_; }
    const std::shared_ptr<UILabel>& countlabel() const { return countlabel_; }
    const std::shared_ptr<UISwitch>& switchWithTag(int tag) const;

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;

    // Actions.
    void switchChange(UISwitch& sender);
    void beginToShare();
    void cancelBack();

    void textViewDidBeginEditing(UITextView& textView) override;
    bool textViewShouldChangeTextInRange(UITextView& textView, NSRange range, const std::string& text) override;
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
    void sendRecordTicket1Finished(const Oa1ServiceTicket& ticket, const Bytes& data);
    void sendRecordTicket1Failed(const Oa1ServiceTicket& ticket, const ErrorRef& error);

    // Paths nothing here starts: the engine's sign-in and create results,
    // the kit's Sina sign-in and picture post.
    void onSuccessLogin();
    void onFailureLogin(const ErrorRef& error);
    void createSuccess(const Value& result);
    void createFail(const ErrorRef& error);
    void postStart() {}
    void sinaSuccess(const Value& reply);
    void sinaError(const Value& error);
    void startSinaPhotoWeibo();

private:
    std::shared_ptr<UITextView> messText_;
    std::shared_ptr<UISwitch> switchBar_;
    std::shared_ptr<UISwitch> switchBar1_;
    std::shared_ptr<UISwitch> switchBar2_;
    std::shared_ptr<UILabel> countlabel_;
    bool shareSelect_ = false;
    bool isShareSuccess_ = false;
    std::optional<std::string> str_;
    std::string imagePath_;
    std::shared_ptr<SinaMicroblog> sinaMicroblog_;
    std::shared_ptr<TMBEngine> tcWeiBoEngine_;

    static AppContextManagement& app();
    template <class T>
    std::weak_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    // A fetch delegate whose operations reach this screen while it lives.
    Oa1FetchDelegate fetchDelegate(void (ShareViewController::*finished)(const Oa1ServiceTicket&, const Bytes&),
                                   void (ShareViewController::*failed)(const Oa1ServiceTicket&, const ErrorRef&));
    void buildBackground();
    void buildOldBackground();
    void buildTextArea();
    void buildSwitches();
    void setUpBars();
    bool mayReachService() const;
    void startSinaPost(const std::string& text);
    void startTXPhotoWeibo(const std::string& text);
    void shareSuccess();
    void sureSinaConect();
    void sureQQConect();
    void sinaMicroBoLanding();
    void txMicroBoLanding();
    void shareKelvara();
    void kitSinaPostFinished(const Oa1ServiceTicket& ticket, const Bytes& data);
    void kitSinaPostFailed(const Oa1ServiceTicket& ticket, const ErrorRef& error);
    static void showMessage(const std::string& message);
};

}  // namespace velora::app
