/*
 * Declares the manager as one object that is both the requester of share links and the delegate of
 * the sheet, alert and composers a share can open. A share enters through one of three calls
 * taking dictionaries, replies come in through handleResponse, and the result leaves through the
 * weakly held delegate or through a text built around the link. All modes share one set of fields
 * for counters, flags, current link and collected results, so a second share started early works
 * on the same state as the first.
 */
#pragma once

#include <memory>
#include <string>

#include "Classes/cloudtree/OuterChainShareManagementDelegate.h"
#include "Classes/session/core/ReplyRegistration.h"
#include "platform/foundation/Array.h"
#include "platform/foundation/Dict.h"
#include "platform/ui/compose/MFMailComposeViewController.h"
#include "platform/ui/compose/MFMessageComposeViewController.h"
#include "platform/ui/alerts/UIActionSheet.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/controllers/UIBarButtonItem.h"
#include "platform/ui/controllers/UIViewController.h"
#include "Classes/Namespace.h"

namespace velora::app {

// Asks the service for share links (3005) and hands them on: mode one gives
// one link to the delegate, mode two offers it in a sheet (mail, copy,
// optionally microblog), mode three gives the links of several items to the
// delegate together once every request was answered. Never shown itself; the
// composers and the microblog screen are presented by the controller of mode
// two. Replies are matched by type only. Main thread; the delegate, the
// presenting controller, the bar button and the sheet are not owned.
class OuterChainShareManagement : public UIViewController,
                                  public UIActionSheetDelegate,
                                  public UIAlertViewDelegate,
                                  public MFMailComposeViewControllerDelegate,
                                  public MFMessageComposeViewControllerDelegate {
public:
    // isRegistered() asks the registration about this same number, so the type that is sent,
    // answered and registered has to stay one constant.
    static constexpr int kGetOutLink = 3005;
    static constexpr int kSheetTag = 1;
    static constexpr int kMailSetupAlertTag = 101;
    // The delegate's contract spells out the phone number, file name and address keys as literal
    // strings, so a changed value here breaks receivers that look results up by that text.
    static constexpr const char* kPhoneNumberKey = "OuterChain_UserPhoneNumber";
    static constexpr const char* kFileNameKey = "OuterChain_FileName";
    static constexpr const char* kFileTypeKey = "OuterChain_FileType";
    static constexpr const char* kFileAddressKey = "OuterChain_FileAddress";
    static constexpr const char* kMailTitle = "邮件分享外链";
    static constexpr const char* kCopyTitle = "复制外链地址";
    static constexpr const char* kMicroblogTitle = "微博分享外链";
    static constexpr const char* kCancelTitle = "取消分享";
    // The same words stand in the text of shareTextForLink, followed by a line break and the link.
    // Wording and full-width colon have to agree in both places for the marker to be found.
    static constexpr const char* kLinkMarker = "下载地址为：";

    // The shared manager; every call switches the microblog entry off.
    static OuterChainShareManagement& shareOuterChainShareManagement();
    // Public, so the shared manager need not be the only instance; each one has its own counters,
    // result lists and registration.
    OuterChainShareManagement();

    void outerChainShareOne(const DictRef& dict);
    // The controller and the button have only weak fields to go to in this class, so the caller
    // has to keep both alive for as long as the sheet may need them.
    void outerChainShareTwo(const DictRef& dict, const std::shared_ptr<UIViewController>& rootViewController,
                            const std::shared_ptr<UIBarButtonItem>& arrowBtn);
    void outerChainShareThree(const ArrayRef& dicts);

    // Null when no delegate was set or its owner has let it go. Lock once into a local and test
    // that, because a second call may give a different answer.
    std::shared_ptr<OuterChainShareManagementDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<OuterChainShareManagementDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isWeibo() const { return isWeibo_; }
    void setIsWeibo(bool weibo) { isWeibo_ = weibo; }
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(std::weak_ptr<UIViewController> controller) { rootViewController_ = std::move(controller); }
    std::shared_ptr<UIBarButtonItem> arrowBtn() const { return arrowBtn_.lock(); }
    void setArrowBtn(std::weak_ptr<UIBarButtonItem> button) { arrowBtn_ = std::move(button); }
    bool isSharingMode() const { return isSharingMode_; }
    void setIsSharingMode(bool sharingMode) { isSharingMode_ = sharingMode; }
    std::shared_ptr<UIActionSheet> menu() const { return menu_.lock(); }
    void setMenu(std::weak_ptr<UIActionSheet> menu) { menu_ = std::move(menu); }
    // This getter and the two after it return references to the members, so a held result changes
    // with the next share; copy it to keep it.
    const std::string& fileAddress() const { return fileAddress_; }
    const std::string& outerChainShareFileContentId() const { return outerChainShareFileContentId_; }
    const ArrayRef& outerChainContentArray() const { return outerChainContentArray_; }
    bool isRegistered() const { return registration_.isRegisteredFor(kGetOutLink); }

    void hideActionSheet();
    void sendTheChainRequest(const DictRef& dict);
    void SetOuterChainTheInformation(const DictRef& posted);
    void handleResponse(const DictRef& reply, int type, int status);

    // In UIKit the click is reported before the dismissal, and a sheet dismissed by code reports
    // only the dismissal.
    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, int buttonIndex) override;
    void actionSheetWillDismissWithButtonIndex(UIActionSheet& actionSheet, int buttonIndex) override;
    void showMailPicker();
    void displayMailComposerSheet();
    void launchMailAppOnDevice();
    // UIKit composers do not close themselves; the screen stays up until the finish callback
    // dismisses it, also after a cancel or an error.
    void mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                  MFMailComposeResult result, const ErrorRef& error) override;
    void alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) override;
    void showSMSPicker();
    void displaySMSComposerSheet();
    void messageComposeViewControllerDidFinishWithResult(MFMessageComposeViewController& controller,
                                                         MessageComposeResult result) override;
    static void showAlertMessage(const std::string& text);
    // "我通过Velora外链分享文件给您!下载地址为：\n" and the link.
    static std::string shareTextForLink(const std::string& link);

private:
    ReplyRegistration registration_;
    // Starts at 1 while the total starts at 0, so a comparison of the two has to allow for that
    // offset.
    int progressNumber_ = 1;
    int totalNumber_ = 0;
    bool isSharingMode_ = false;
    bool isBatch_ = false;
    bool isWeibo_ = false;
    std::weak_ptr<OuterChainShareManagementDelegate> delegate_;
    std::string outerChainShareFileContentId_;
    std::weak_ptr<UIViewController> rootViewController_;
    // The containers are made with the object, so outerChainContentArray() gives an empty array
    // rather than null before the first reply.
    ArrayRef outerChainContentArray_ = Array::make();
    DictRef outerChainShareInformationDic_ = Dict::make();
    ArrayRef outerChainContentBatchArray_ = Array::make();
    std::string fileAddress_;
    std::weak_ptr<UIActionSheet> menu_;
    std::weak_ptr<UIBarButtonItem> arrowBtn_;
    // Kept alive while the microblog screen shows it.
    std::string microblogText_;

    static bool isOnline();
    void post(const DictRef& posted);
    void takeLink(const std::string& itemID, const std::string& link, const Dict& information);
    void countBatchReply();
    // Empty optional and empty string are different answers here, so callers test for a value
    // before they use the text.
    std::optional<std::string> currentShareText() const;
    void showSheet();
    void copyLink();
    void showMicroblog();
    std::shared_ptr<OuterChainShareManagement> self();
};

}  // namespace velora::app
