/*
 * Asks the service for share links to cloud files and folders and passes them on in one of three
 * ways: to the delegate, to an action sheet, or gathered for a whole batch. Each entry point sets
 * the mode flags it needs, then sendTheChainRequest fills in defaults, records the item and posts.
 * handleResponse matches a reply to its record by item id, and takeLink delivers the link by the
 * flags of that moment. The mail, copy, microblog and text message actions use the last link
 * taken. Flags and records are shared, so a new call changes how a reply still under way is
 * delivered.
 */
#include "Classes/cloudtree/OuterChainShareManagement.h"

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/session/transfers/UpDownloaderCommon.h"
#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "CloudClient/int/framework/Config.h"
#include "CloudClient/int/framework/IClient.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Url.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/UIColor.h"
#include "platform/ui/text/UIPasteboard.h"
#include "Classes/Namespace.h"

namespace velora::app {

namespace {

constexpr const char* kMsisdnKey = "MSISDN";
constexpr const char* kPubTypeKey = "RequestPubType";
constexpr const char* kViewersKey = "RequestViewerArray";
// The reply uses this key as well: there the first element is a dictionary holding the link and
// the object id.
constexpr const char* kContentIdsKey = "RequestContentIdArray";
constexpr const char* kDirectoryIdsKey = "RequestDirectoryIdArray";
constexpr const char* kDescriptionKey = "RequestContentDesc";
constexpr const char* kRequestFileNameKey = "RequestFileName";
constexpr const char* kRequestFileTypeKey = "RequestFileType";
constexpr const char* kLinkKey = "ResponseContentLinkUrl";
constexpr const char* kObjectIdKey = "ResponseContentObjId";
constexpr const char* kDefaultPubType = "1";
constexpr const char* kDefaultDescription = "OutLineDesc";
constexpr const char* kSharePrefix = "我通过Velora外链分享文件给您!";
constexpr const char* kMicroblogPrefix = "我已通过Velora分享图片给您，一起来体验吧！客户端下载地址:";
constexpr const char* kMailSubject = "邮件";
constexpr const char* kMailAppPrefix = "mailto:?cc=&subject=";
constexpr const char* kMailAppSubject = "外链分享";
// A query value must not end early or add recipients or headers.
constexpr const char* kQueryDelimiters = "&=?#%+";

constexpr const char* kHint = "提示";
constexpr const char* kOk = "确定";
constexpr const char* kOffline = "网络异常，外链生成失败！";
constexpr const char* kNoIds = "请求外链失败,请求文件、文件夹 ID不能为空!";
constexpr const char* kNoFileType = "非法文件格式,不支持外链";
constexpr const char* kCopied = "已粘贴到剪贴板！";
constexpr const char* kNotCopied = "粘贴到剪贴板失败，无效的外链地址！";
constexpr const char* kNoMailClass = "IOS版本过低,iOS4.0以上才支持程序内发送邮件!";
constexpr const char* kMailSetupTitle = "错误提示";
constexpr const char* kMailSetupMessage = "邮件外链分享错误，请检查邮件配置";
constexpr const char* kNoTextMessages = "请检测设备是否支持发短信!";
constexpr const char* kMessageConfirm = "确认";

constexpr int kSheetDismissButton = 2;

Value listOrEmpty(const Value& value) { return value ? value : Value(Array::make()); }

// Gives empty text for a value that is no list or an empty list, which SetOuterChainTheInformation
// takes as a sign to try the other list.
std::string firstText(const Value& list) {
    const ArrayRef items = list.array();
    return items && !items->empty() ? items->get(0).stringValue() : std::string();
}

}  // namespace

// The object must be owned by a shared_ptr because self() relies on shared_from_this. The
// microblog flag is cleared on each call, not just the first, so a caller that wants that button
// sets it after fetching the instance, and another fetch before the sheet is built clears it
// again.
OuterChainShareManagement& OuterChainShareManagement::shareOuterChainShareManagement() {
    static const auto shared = std::make_shared<OuterChainShareManagement>();
    shared->setIsWeibo(false);
    return *shared;
}

// The callback holds a bare this, as shared_from_this cannot be used before a shared_ptr owns the
// object.
OuterChainShareManagement::OuterChainShareManagement()
    : registration_([this](const DictRef& reply, int type, int status) { handleResponse(reply, type, status); }) {}

std::shared_ptr<OuterChainShareManagement> OuterChainShareManagement::self() {
    return std::static_pointer_cast<OuterChainShareManagement>(shared_from_this());
}

// Only the text "0" counts as offline here; any other value of online() leaves the decision to
// hasNetWork.
bool OuterChainShareManagement::isOnline() {
    return UpDownloaderCommon::hasNetWork() && AppContextManagement::shareAppContextManagement().online() != "0";
}

std::string OuterChainShareManagement::shareTextForLink(const std::string& link) {
    return std::string(kSharePrefix) + kLinkMarker + "\n" + link;
}

void OuterChainShareManagement::showAlertMessage(const std::string& text) {
    std::make_shared<UIAlertView>(kHint, text, std::weak_ptr<UIAlertViewDelegate>(), kOk,
                                  std::vector<std::string>{})
        ->show();
}

// Shares one item with the link going to the delegate; no sheet is shown in this mode.
void OuterChainShareManagement::outerChainShareOne(const DictRef& dict) {
    if (!isOnline()) {
        showAlertMessage(kOffline);
        return;
    }
    if (!dict) return;
    isBatch_ = false;
    isSharingMode_ = true;
    sendTheChainRequest(dict);
}

// Shares one item through the action sheet. The controller is required because the sheet and the
// mail, message and microblog screens are presented from it; the bar button may be null, and the
// sheet then appears in the controller's view.
void OuterChainShareManagement::outerChainShareTwo(const DictRef& dict,
                                                   const std::shared_ptr<UIViewController>& rootViewController,
                                                   const std::shared_ptr<UIBarButtonItem>& arrowBtn) {
    if (!isOnline()) {
        showAlertMessage(kOffline);
        return;
    }
    if (!dict || !rootViewController) return;
    isBatch_ = false;
    isSharingMode_ = false;
    rootViewController_ = rootViewController;
    sendTheChainRequest(dict);
    arrowBtn_ = arrowBtn;
}

void OuterChainShareManagement::outerChainShareThree(const ArrayRef& dicts) {
    if (!dicts) return;
    isBatch_ = true;
    // countBatchReply compares against this total to tell the last reply, so it is set before the
    // first request goes out.
    totalNumber_ = static_cast<int>(dicts->size());
    outerChainContentBatchArray_->clear();
    for (const Value& dict : *dicts) {
        progressNumber_ = 1;
        sendTheChainRequest(dict.dict());
    }
}

void OuterChainShareManagement::sendTheChainRequest(const DictRef& given) {
    if (!given || given->empty()) return;
    // The defaults below are written into a copy, which leaves the caller's dictionary as it was.
    const DictRef dict = given->deepCopy();
    if (!dict->contains(kMsisdnKey)) dict->set(kMsisdnKey, Config::getInstance().strMobileNumber().value_or(""));
    if (!dict->contains(kViewersKey)) dict->set(kViewersKey, Array::make());
    const Value contents = dict->get(kContentIdsKey);
    const Value directories = dict->get(kDirectoryIdsKey);
    // One of the two keys is enough. A request with content ids alone is posted with an empty
    // directory list in place of the missing one.
    if (!contents && !directories) {
        showAlertMessage(kNoIds);
        return;
    }
    // Unlike the description or the publication type, the file type has no default, so a request
    // without it is refused before anything is recorded or posted.
    const Value fileType = dict->get(kRequestFileTypeKey);
    if (!fileType) {
        showAlertMessage(kNoFileType);
        return;
    }
    const Value pubType = dict->get(kPubTypeKey);
    const Value description = dict->get(kDescriptionKey);
    const Value fileName = dict->get(kRequestFileNameKey);
    // Built afresh from these eight keys, so anything else the caller put in its dictionary is not
    // sent.
    const DictRef posted = Dict::make({{kMsisdnKey, dict->get(kMsisdnKey)},
                                       {kPubTypeKey, pubType ? pubType : Value(kDefaultPubType)},
                                       {kViewersKey, dict->get(kViewersKey)},
                                       {kContentIdsKey, listOrEmpty(contents)},
                                       {kDirectoryIdsKey, listOrEmpty(directories)},
                                       {kDescriptionKey, description ? description : Value(kDefaultDescription)},
                                       {kRequestFileNameKey, fileName ? fileName : Value("")},
                                       {kRequestFileTypeKey, fileType}});
    // The record comes before the post, since a reply is used only when its item id is found among
    // the records.
    SetOuterChainTheInformation(posted);
    post(posted);
}

// Keeps what the reply will need, under the id it is expected to carry. The first directory id
// goes before the first content id: directories [D] with contents [C] are recorded under D, and
// empty directories with contents [C] under C. A single share drops earlier records, while a batch
// adds one for each request.
void OuterChainShareManagement::SetOuterChainTheInformation(const DictRef& posted) {
    if (!isBatch_) outerChainContentArray_->clear();
    std::string itemID = firstText(posted->get(kDirectoryIdsKey));
    if (itemID.empty()) itemID = firstText(posted->get(kContentIdsKey));
    const DictRef information = Dict::make({{kPhoneNumberKey, posted->get(kMsisdnKey)},
                                            {kFileNameKey, posted->get(kRequestFileNameKey)},
                                            {kFileTypeKey, posted->get(kRequestFileTypeKey)}});
    outerChainContentArray_->push(Dict::make({{itemID, information}}));
    outerChainShareFileContentId_ = itemID;
}

// A batch must complete even when the client library refuses one of its
// requests, so the refusal comes back as a failed reply would: later, on the
// main run loop.
void OuterChainShareManagement::post(const DictRef& posted) {
    registration_.registerFor(kGetOutLink);
    const int refused = IClient::sharedInstance().postRequest(posted, kGetOutLink);
    if (refused == 0 || !isBatch_) return;
    // Handling the refusal at once would count it inside the loop of outerChainShareThree, whose
    // next pass sets progressNumber_ back to 1 and loses the count. The task holds a strong
    // reference so that the manager lives until it runs.
    RunLoop::main().post([manager = self(), refused] { manager->handleResponse(Dict::make(), kGetOutLink, refused); });
}

// Runs for replies from the service and for batch refusals passed on by post. A failed batch
// request is counted but adds no result, so the delegate can receive fewer results than there were
// requests.
void OuterChainShareManagement::handleResponse(const DictRef& reply, int type, int status) {
    if (status != 0) {
        if (isBatch_) {
            countBatchReply();
        } else if (!isSharingMode_) {
            showAlertMessage(kOffline);
        }
        return;
    }
    if (type != kGetOutLink) return;
    // A batch keeps its registration for the replies still to come; countBatchReply ends it after
    // the last one.
    if (!isBatch_) registration_.unregister(kGetOutLink);
    const Value first = reply ? reply->get(kContentIdsKey)[std::size_t{0}] : Value();
    if (!first.isDict()) return;
    const std::string link = first[kLinkKey].stringValue();
    const std::string itemID = first[kObjectIdKey].stringValue();
    // A delegate may start the next request, which replaces the records.
    const ArrayRef records = outerChainContentArray_;
    // Each record is a dictionary with the item id as its one key. With a record under A, a reply
    // for A finds the phone number and file name there, while a reply for B finds no dictionary
    // and is passed over.
    for (const Value& record : *records) {
        const Value information = record[itemID];
        if (information.isDict()) takeLink(itemID, link, *information.dict());
    }
}

// Delivers one link. The address and item id are stored first because the later share actions read
// them, long after this call has returned.
void OuterChainShareManagement::takeLink(const std::string& itemID, const std::string& link,
                                         const Dict& information) {
    fileAddress_ = link;
    outerChainShareFileContentId_ = itemID;
    const DictRef result = Dict::make({{kPhoneNumberKey, information.get(kPhoneNumberKey)},
                                       {kFileNameKey, information.get(kFileNameKey)},
                                       {kFileAddressKey, link}});
    if (isBatch_) {
        // The result is added before the reply is counted, as the count may hand the array to the
        // delegate at once.
        outerChainContentBatchArray_->push(result);
        countBatchReply();
        return;
    }
    // Just one share text is kept. Its key equals outerChainShareFileContentId_, which is how
    // currentShareText finds it.
    outerChainShareInformationDic_->clear();
    outerChainShareInformationDic_->set(itemID, shareTextForLink(link));
    if (isSharingMode_) {
        if (const auto delegate = delegate_.lock()) delegate->setOuterChainValue(result, 0);
    } else if (const auto sheet = menu_.lock()) {
        // A sheet that is still open is closed instead of being joined by a second one, so asking
        // again while the menu is up hides it.
        sheet->dismissWithClickedButtonIndex(kSheetDismissButton, true);
        menu_.reset();
    } else {
        showSheet();
    }
}

// The number of the current reply is compared before it is raised. With a total of 3, the replies
// find 1, 2 and 3, and the third completes the batch.
void OuterChainShareManagement::countBatchReply() {
    const bool complete = progressNumber_ == totalNumber_;
    ++progressNumber_;
    if (!complete) return;
    if (const auto delegate = delegate_.lock()) {
        delegate->setOuterChainBatchValue(outerChainContentBatchArray_);
        outerChainContentArray_->clear();
    }
    registration_.unregister(kGetOutLink);
}

// The cancel title is passed as an ordinary button, at index 2 without the microblog button and at
// 3 with it. The click handler therefore goes by title, not by index.
void OuterChainShareManagement::showSheet() {
    std::vector<std::string> titles{kMailTitle, kCopyTitle};
    if (isWeibo_) titles.push_back(kMicroblogTitle);
    titles.push_back(kCancelTitle);
    auto sheet = std::make_shared<UIActionSheet>(std::nullopt, self(), std::nullopt, std::nullopt, std::move(titles));
    sheet->setActionSheetStyle(UIActionSheetStyle::Default);
    sheet->setTag(kSheetTag);
    // Held weakly, so the reference also ends by itself once the sheet is gone. takeLink uses it
    // to tell whether a menu is already up.
    menu_ = sheet;
    // The bar button is preferred as the anchor. If both it and the controller are gone, the sheet
    // is not shown.
    if (const auto button = arrowBtn_.lock()) {
        sheet->showFromBarButtonItem(button, true);
    } else if (const auto root = rootViewController_.lock()) {
        sheet->showInView(root->view());
    }
}

void OuterChainShareManagement::hideActionSheet() {
    if (const auto sheet = menu_.lock()) {
        sheet->dismissWithClickedButtonIndex(kSheetDismissButton, true);
        menu_.reset();
    }
}

// The cancel button and an index without a title match none of the branches, so nothing happens
// for them.
void OuterChainShareManagement::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, int buttonIndex) {
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (title == kMailTitle) {
        showMailPicker();
    } else if (title == kCopyTitle) {
        copyLink();
    } else if (title == kMicroblogTitle) {
        showMicroblog();
    }
}

// Forgets the sheet as it starts to close, so that the next link opens a new menu instead of
// dismissing this one again.
void OuterChainShareManagement::actionSheetWillDismissWithButtonIndex(UIActionSheet&, int) { menu_.reset(); }

// Gives nothing until a link has been taken for the current item. Sending a request for another
// item changes outerChainShareFileContentId_ at once, so the earlier item's text is no longer
// found even before the new reply arrives.
std::optional<std::string> OuterChainShareManagement::currentShareText() const {
    const Value text = outerChainShareInformationDic_->get(outerChainShareFileContentId_);
    return text.isString() ? std::optional(text.string()) : std::nullopt;
}

void OuterChainShareManagement::copyLink() {
    const auto text = currentShareText();
    if (!text) {
        showAlertMessage(kNotCopied);
        return;
    }
    // The link follows the marker after a line feed, which is not part of it.
    const std::size_t marker = text->rfind(kLinkMarker);
    // Undoes shareTextForLink: from prefix, marker, line feed and link, the cut after the marker
    // leaves the line feed and the link, and the next line drops the line feed. A text without the
    // marker is copied whole.
    std::string link = marker == std::string::npos ? *text : text->substr(marker + std::string(kLinkMarker).size());
    if (link.starts_with('\n')) link.erase(0, 1);
    UIPasteboard::generalPasteboard().setString(std::move(link));
    showAlertMessage(kCopied);
}

// Builds its own text from fileAddress_ instead of the stored share text. A missing download page
// leaves that part empty, with the link still on the next line.
void OuterChainShareManagement::showMicroblog() {
    const auto root = rootViewController_.lock();
    if (!root) return;
    auto screen = std::make_shared<MicroBoRecommendViewController>(MicroBoRecommendViewController::kNibName);
    screen->setIsOutShare(true);
    microblogText_ = std::string(kMicroblogPrefix) + Config::getInstance().strClientDownloadPage().value_or("") +
                     "\n" + fileAddress_;
    screen->shareText(microblogText_);
    MicroBoRecommendViewController::presentInSheet(screen, *root);
}

// Chooses between three cases: no mail class gives a plain alert, a device ready to send gets the
// composer, and a device without mail set up gets an alert whose button opens the mail
// application.
void OuterChainShareManagement::showMailPicker() {
    if (!MFMailComposeViewController::isClassAvailable()) {
        showAlertMessage(kNoMailClass);
    } else if (MFMailComposeViewController::canSendMail()) {
        displayMailComposerSheet();
    } else {
        auto alert = std::make_shared<UIAlertView>(kMailSetupTitle, kMailSetupMessage, self(), kOk,
                                                   std::vector<std::string>{});
        // alertViewClickedButtonAtIndex recognises this alert by its tag; the manager is its
        // delegate, while alerts from showAlertMessage have none.
        alert->setTag(kMailSetupAlertTag);
        alert->show();
    }
}

void OuterChainShareManagement::displayMailComposerSheet() {
    const auto text = currentShareText();
    const auto root = rootViewController_.lock();
    if (!text || !root) return;
    auto picker = std::make_shared<MFMailComposeViewController>();
    picker->setSubject(kMailSubject);
    // The false marks the body as plain text, not HTML, so the line feed before the link is kept.
    picker->setMessageBody(*text, false);
    picker->setMailComposeDelegate(self());
    root->presentModalViewController(picker, true);
}

// The composer does not close itself, so it is dismissed whatever the result.
void OuterChainShareManagement::mailComposeControllerDidFinishWithResult(MFMailComposeViewController& controller,
                                                                         MFMailComposeResult, const ErrorRef&) {
    controller.dismissModalViewControllerAnimated(true);
}

void OuterChainShareManagement::alertViewClickedButtonAtIndex(UIAlertView& alertView, int buttonIndex) {
    if (alertView.tag() == kMailSetupAlertTag && buttonIndex == 0) launchMailAppOnDevice();
}

// The whole share text travels in the subject, as the address ends with the subject field.
// Escaping the delimiters keeps a link with & or = in one piece: & becomes %26 and does not start
// another field. An address that does not parse opens nothing.
void OuterChainShareManagement::launchMailAppOnDevice() {
    const std::string subject = std::string(kMailAppSubject) + currentShareText().value_or("");
    if (const auto url = Url::parse(kMailAppPrefix + PercentEscapes::escape(subject, {}, kQueryDelimiters))) {
        UIApplication::sharedApplication().openURL(*url);
    }
}

void OuterChainShareManagement::showSMSPicker() {
    // The class test comes first so that canSendText is asked only where the class exists.
    if (MFMessageComposeViewController::isClassAvailable() && MFMessageComposeViewController::canSendText()) {
        displaySMSComposerSheet();
    } else {
        showAlertMessage(kNoTextMessages);
    }
}

void OuterChainShareManagement::displaySMSComposerSheet() {
    const auto root = rootViewController_.lock();
    if (!root) return;
    auto picker = std::make_shared<MFMessageComposeViewController>();
    // Without a share text the message screen opens with an empty body, whereas the mail composer
    // is not shown at all.
    picker->setBody(currentShareText().value_or(""));
    picker->setMessageComposeDelegate(self());
    root->presentModalViewController(picker, true);
}

// Sent and failed messages each get an alert; a cancelled one gets none. The screen is dismissed
// in all cases.
void OuterChainShareManagement::messageComposeViewControllerDidFinishWithResult(
    MFMessageComposeViewController& controller, MessageComposeResult result) {
    if (result == MessageComposeResult::Sent) {
        std::make_shared<UIAlertView>("已成功进入短信发送队列", "如果对方长时间没收到短信，请检查设备短信发送功能是否正常",
                                      std::weak_ptr<UIAlertViewDelegate>(), kMessageConfirm,
                                      std::vector<std::string>{})
            ->show();
    } else if (result == MessageComposeResult::Failed) {
        std::make_shared<UIAlertView>("发送失败", "请检查电话卡是否能正常工作", std::weak_ptr<UIAlertViewDelegate>(),
                                      kMessageConfirm, std::vector<std::string>{})
            ->show();
    }
    controller.dismissModalViewControllerAnimated(true);
}

}  // namespace velora::app
