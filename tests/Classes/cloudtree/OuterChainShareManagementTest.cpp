/*
 * Runs the outer-link manager against a loopback cloud service and compares what it delivers with
 * the links held in the service's store. A request is started in one of three modes: one hands a
 * single link to the delegate, two offers an action sheet, three collects a batch. Replies arrive
 * only as the run loop is pumped, so a test starts a request, pumps until an effect shows, then
 * checks it. Sheets, alerts, the pasteboard, the URL opener and the online state are shared by the
 * whole process, so tests and TearDown put back what would disturb the next test.
 */
#include "Classes/cloudtree/OuterChainShareManagement.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <set>

#include "Classes/session/core/AppContextManagement.h"
#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "CloudClient/int/framework/Config.h"
#include "platform/foundation/PercentEscapes.h"
#include "platform/net/ManualNetworkFlagsSource.h"
#include "platform/ui/UIApplication.h"
#include "platform/ui/controllers/UINavigationBar.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "platform/ui/ResourceBundle.h"
#include "platform/ui/text/UIPasteboard.h"
#include "platform/ui/UIWindow.h"
#include "support/cloud/ClientLoopbackFixture.h"
#include "support/ui/VisibleAlerts.h"
#include "testserver/CloudAddresses.h"

using namespace velora::app;
using namespace velora::testsupport;

namespace {

using M = OuterChainShareManagement;

// Single links and batches are kept apart, so a test can tell by which callback the manager
// delivered. A nonzero status fails the running test from inside the callback.
class RecordingShareDelegate : public OuterChainShareManagementDelegate {
public:
    std::vector<DictRef> links;
    std::vector<ArrayRef> batches;
    void setOuterChainValue(const DictRef& result, int status) override {
        EXPECT_EQ(status, 0);
        links.push_back(result);
    }
    // The deep copy keeps the batch as it was at delivery, whatever happens to the array
    // afterwards.
    void setOuterChainBatchValue(const ArrayRef& results) override { batches.push_back(results->deepCopy()); }
};

// The type stays "txt" whatever the name. Ids and type are both needed:
// BadRequestsAlertAndSendNothing shows the alert that each one's absence brings.
DictRef fileRequest(const std::string& contentID, const std::string& name = "a.txt") {
    return Dict::make({{"RequestContentIdArray", Array::make({contentID})},
                       {"RequestFileName", name},
                       {"RequestFileType", "txt"}});
}

class OuterChainShareManagementTest : public ClientLoopbackFixture {
protected:
    // Members are initialised in this order, before SetUp, so the manual network source is
    // installed before the manager is built.
    std::shared_ptr<ManualNetworkFlagsSource> network = ManualNetworkFlagsSource::install();
    std::shared_ptr<M> manager = std::make_shared<M>();
    std::shared_ptr<RecordingShareDelegate> delegate = std::make_shared<RecordingShareDelegate>();
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(CGRect{{0, 0}, {1024, 768}});
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::shared_ptr<URLOpener> opener = std::make_shared<URLOpener>();
    // The content id the service gave to a.txt, not a path.
    std::string file;

    void SetUp() override {
        ClientLoopbackFixture::SetUp();
        ResourceBundle::mainBundle().setResourcePath(VELORA_RESOURCES_DIR);
        manager->setDelegate(delegate);
        UIApplication::sharedApplication().setURLOpener(opener);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        file = cloud->store().addContent(cloud->store().topCatalogID(), "a.txt", Bytes{'s', 'h', 'a', 'r', 'e'})
                   .value.contentID;
    }
    // Undoes process-wide settings here rather than in the tests, because a failed ASSERT leaves a
    // test early. The manager is released before the base fixture is torn down.
    void TearDown() override {
        for (const auto& sheet : UIActionSheet::visibleSheets()) sheet->dismissWithClickedButtonIndex(0, false);
        dismissVisibleAlerts();
        MFMailComposeViewController::setCanSendMail(true);
        UIApplication::sharedApplication().setURLOpener(URLOpener::fromSettings());
        AppContextManagement::shareAppContextManagement().setOnline(std::nullopt);
        manager.reset();
        ClientLoopbackFixture::TearDown();
    }

    // The recorder also holds earlier requests, so tests compare this count before and after a
    // call instead of expecting a fixed number.
    std::size_t linkRequests() { return requestsTo("/salvoriaApp/devapp/IOutLink").size(); }
    // Builds the expected address from the store, independently of the manager. It takes the
    // item's first link, so call it only once a share of that item has been answered.
    std::string linkOf(const std::string& objectID) {
        const std::string prefix = server.baseUrl() + CloudAddresses::kSharePrefix;
        const auto links = cloud->store().shareLinks({objectID});
        return prefix + links.value.at(0).linkID;
    }
    // Returns at once if a sheet is already showing, so call it when the awaited sheet is the only
    // one. On a timeout it records a failure and returns null without stopping the test, which is
    // why callers assert the result before using it.
    std::shared_ptr<UIActionSheet> sharedSheet() {
        EXPECT_TRUE(pumpUntil([] { return !UIActionSheet::visibleSheets().empty(); }));
        const auto sheets = UIActionSheet::visibleSheets();
        return sheets.empty() ? nullptr : sheets.back();
    }
    // Reading does not dismiss the alerts, so messages add up over a test until
    // dismissVisibleAlerts is called.
    static std::vector<std::string> alertMessages() {
        std::vector<std::string> messages;
        for (const auto& alert : UIAlertView::visibleAlerts()) messages.push_back(alert->message());
        return messages;
    }
    // Presses the button and lets the press arrive.
    static void press(const std::shared_ptr<UIActionSheet>& sheet, int index) {
        sheet->tapButtonAtIndex(index);
        // The outcome of the wait is not checked here; callers check the effect of the press.
        pumpUntil([&] { return !sheet->isVisible(); });
    }
};

}  // namespace

TEST_F(OuterChainShareManagementTest, ModeOneHandsTheLinkOfAFileOrAFolderToTheDelegate) {
    const std::string folder = cloud->store().createCatalog(cloud->store().topCatalogID(), "共享").value.catalogID;
    struct Case {
        DictRef request;
        std::string item;
        std::string name;
    };
    const Case cases[] = {
        {fileRequest(file), file, "a.txt"},
        {Dict::make({{"RequestDirectoryIdArray", Array::make({folder})},
                     {"RequestFileName", "共享"},
                     {"RequestFileType", "folder"}}),
         folder, "共享"},
    };
    for (const Case& c : cases) {
        // The delegate keeps the links of earlier cases, so the wait is for growth, not for a
        // first entry.
        const std::size_t before = delegate->links.size();
        manager->outerChainShareOne(c.request);
        // Read before the run loop is pumped, while the reply is still outstanding. In the second
        // case index 0 must already be the folder's record, not the file's from the case before.
        const Dict& record = *manager->outerChainContentArray()->get(0).dict();
        EXPECT_EQ(record.keys(), std::vector<std::string>{c.item}) << "the record is keyed by the item";
        ASSERT_TRUE(pumpUntil([&] { return delegate->links.size() > before; }));

        const Dict& result = *delegate->links.back();
        EXPECT_EQ(result.size(), 3u);
        EXPECT_EQ(result.get(M::kPhoneNumberKey).stringValue(), Config::getInstance().strMobileNumber());
        EXPECT_EQ(result.get(M::kFileNameKey).stringValue(), c.name);
        EXPECT_EQ(result.get(M::kFileAddressKey).stringValue(), linkOf(c.item));
        EXPECT_EQ(manager->fileAddress(), linkOf(c.item));
        EXPECT_FALSE(manager->isRegistered()) << "a successful reply ends the registration";

        // "<viewerLst" is left without its closing bracket so that it matches whether or not the
        // element has attributes.
        const std::string body = requestsTo("/salvoriaApp/devapp/IOutLink").back().body;
        for (const char* expected : {"<pubType><![CDATA[1]]></pubType>", "OutLineDesc", "<viewerLst"}) {
            EXPECT_NE(body.find(expected), std::string::npos) << expected << " in " << body;
        }
    }
    // Fetches the link as a browser would, outside the client library. The client is built with
    // the base URL, so that part is cut off and only the path is passed to Get; the body must be
    // the bytes SetUp stored.
    httplib::Client web(server.baseUrl());
    const auto fetched = web.Get(linkOf(file).substr(server.baseUrl().size()));
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->body, "share");
}

TEST_F(OuterChainShareManagementTest, ModeTwoOffersTheSheetWithOrWithoutTheMicroblogEntry) {
    // Without the microblog entry the buttons are mail 0, copy 1, cancel 2; with it they are mail
    // 0, copy 1, microblog 2, cancel 3. Cancel is last either way, so the loop presses
    // numberOfButtons() - 1. Other tests press these indices directly.
    for (const bool weibo : {false, true}) {
        manager->setIsWeibo(weibo);
        manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
        const auto sheet = sharedSheet();
        ASSERT_TRUE(sheet);
        std::vector<std::string> titles;
        for (int i = 0; i < sheet->numberOfButtons(); ++i) titles.push_back(*sheet->buttonTitleAtIndex(i));
        std::vector<std::string> expected{M::kMailTitle, M::kCopyTitle};
        if (weibo) expected.push_back(M::kMicroblogTitle);
        expected.push_back(M::kCancelTitle);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(sheet->tag(), M::kSheetTag);
        EXPECT_EQ(sheet->anchorView(), screen->view());
        EXPECT_EQ(manager->menu(), sheet);

        // A known value is set first, so finding it unchanged proves that cancel copied nothing.
        UIPasteboard::generalPasteboard().setString("before");
        press(sheet, sheet->numberOfButtons() - 1);
        EXPECT_EQ(manager->menu(), nullptr);
        EXPECT_EQ(UIPasteboard::generalPasteboard().string(), "before") << "cancel does nothing";
        EXPECT_TRUE(UIAlertView::visibleAlerts().empty());
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }

    // The microblog flag is still on from the loop, but copy is button 1 in both layouts.
    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    press(sharedSheet(), 1);
    EXPECT_EQ(UIPasteboard::generalPasteboard().string(), linkOf(file)) << "exactly the link";
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"已粘贴到剪贴板！"});
}

TEST_F(OuterChainShareManagementTest, TheMicroblogEntryGetsTheLinkInAFormSheet) {
    // The flag is set through one call and read through a second, and the second call has already
    // cleared it. Code that wants the entry on the shared manager must set the flag after its last
    // call for the manager.
    M::shareOuterChainShareManagement().setIsWeibo(true);
    EXPECT_FALSE(M::shareOuterChainShareManagement().isWeibo()) << "taking the shared manager switches it off";

    manager->setIsWeibo(true);
    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    // Button 2 is the microblog entry only because the flag is on; without it, 2 would be cancel.
    press(sharedSheet(), 2);
    const auto navigation = std::dynamic_pointer_cast<UINavigationController>(screen->presentedViewController());
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->modalPresentationStyle(), UIModalPresentationStyle::FormSheet);
    EXPECT_EQ(navigation->modalTransitionStyle(), UIModalTransitionStyle::CoverVertical);
    EXPECT_EQ(navigation->navigationBar()->tintColor(), UIColor::colorWithRed(0, 0.6, 0.9, 1.0));
    const auto microblog = std::dynamic_pointer_cast<MicroBoRecommendViewController>(navigation->topViewController());
    ASSERT_TRUE(microblog);
    EXPECT_TRUE(microblog->isOutShare());
    EXPECT_TRUE(microblog->isCloseButton());
    EXPECT_EQ(microblog->nibName(), "MicroBoRecommendViewController");
    ASSERT_NE(microblog->sharedText(), nullptr);
    EXPECT_EQ(*microblog->sharedText(), "我已通过Velora分享图片给您，一起来体验吧！客户端下载地址:" +
                                             *Config::getInstance().strClientDownloadPage() + "\n" + linkOf(file));
}

// A reply that finds a sheet still open closes it and opens none, so the third request is the one
// that brings a sheet again.
TEST_F(OuterChainShareManagementTest, ASheetStillShownIsClosedByTheNextReplyOrByHiding) {
    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    const auto first = sharedSheet();
    ASSERT_TRUE(first);
    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    // The first sheet's disappearance is the sign that the second reply has arrived.
    ASSERT_TRUE(pumpUntil([&] { return !first->isVisible(); }));
    EXPECT_TRUE(UIActionSheet::visibleSheets().empty()) << "no new sheet";
    EXPECT_EQ(manager->menu(), nullptr);

    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    const auto second = sharedSheet();
    manager->hideActionSheet();
    // Checked without pumping: hiding must take effect before hideActionSheet returns.
    EXPECT_FALSE(second->isVisible());
    EXPECT_EQ(manager->menu(), nullptr);
}

TEST_F(OuterChainShareManagementTest, MailGoesToTheComposerOrEscapedToTheMailAddress) {
    manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
    press(sharedSheet(), 0);
    const auto composer = std::dynamic_pointer_cast<MFMailComposeViewController>(screen->presentedViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->message().subject, "邮件");
    EXPECT_EQ(composer->message().body, M::shareTextForLink(linkOf(file)));
    // Finishing the composer frees the screen, so that the second half starts with nothing
    // presented.
    composer->finishWithResult(MFMailComposeResult::Cancelled);
    EXPECT_EQ(screen->presentedViewController(), nullptr);

    // A link that carries query delimiters must not add recipients or headers.
    const std::string hostile = linkOf(file) + "?x=1&to=evil@example.invalid#h";
    // The reply is handed straight to the manager, since the service would not issue such a link.
    // It opens a sheet as a served reply does.
    manager->handleResponse(
        Dict::make({{"RequestContentIdArray",
                     Array::make({Dict::make({{"ResponseContentLinkUrl", hostile}, {"ResponseContentObjId", file}})})}}),
        M::kGetOutLink, 0);
    press(sharedSheet(), 0);
    // Mail is switched off only after the sheet is closed, and showMailPicker is then called
    // directly, so the one alert expected below comes from that call.
    MFMailComposeViewController::setCanSendMail(false);
    manager->showMailPicker();
    const auto alerts = UIAlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "错误提示");
    EXPECT_EQ(alerts[0]->tag(), M::kMailSetupAlertTag);
    alerts[0]->tapButtonAtIndex(0);
    ASSERT_TRUE(pumpUntil([&] { return !opener->openedURLs().empty(); }));
    const std::string opened = opener->openedURLs()[0].absoluteString();
    const std::string prefix = "mailto:?cc=&subject=";
    ASSERT_EQ(opened.substr(0, prefix.size()), prefix);
    const std::string subject = opened.substr(prefix.size());
    // After the prefix everything must belong to the subject. A raw "&to=" would start a new
    // header field; escaped it reads "%26to%3D". Unescaping must then give back the whole text, so
    // nothing was dropped either.
    EXPECT_EQ(subject.find_first_of("&=?#"), std::string::npos) << opened;
    EXPECT_EQ(PercentEscapes::unescape(subject), "外链分享" + M::shareTextForLink(hostile));
}

TEST_F(OuterChainShareManagementTest, ModeThreeDeliversOnceWhenEveryRequestWasAnswered) {
    struct Case {
        std::vector<DictRef> requests;
        std::vector<std::string> linked;
    };
    const std::string second = cloud->store().addContent(cloud->store().topCatalogID(), "b.txt", Bytes{'b'})
                                   .value.contentID;
    // An unknown id yields no link but still counts as answered: in the second case three requests
    // give two results. If such a request were not counted, the batch would never be delivered.
    const Case cases[] = {
        {{fileRequest(file)}, {file}},
        {{fileRequest(file), fileRequest("unknown"), fileRequest(second, "b.txt")}, {file, second}},
        // The client library refuses a request without any id; the batch still completes.
        {{Dict::make({{"RequestContentIdArray", Array::make()}, {"RequestFileType", "txt"}}), fileRequest(second)},
         {second}},
    };
    for (const Case& c : cases) {
        auto list = Array::make();
        for (const auto& request : c.requests) list->push(request);
        const std::size_t before = delegate->batches.size();
        manager->outerChainShareThree(list);
        ASSERT_TRUE(pumpUntil([&] { return delegate->batches.size() > before; }));
        ASSERT_EQ(delegate->batches.size(), before + 1) << "delivered once";
        // Multisets ignore the order of the results but still notice an address delivered twice.
        std::multiset<std::string> addresses, expected;
        for (const Value& result : *delegate->batches.back()) addresses.insert(result[M::kFileAddressKey].stringValue());
        for (const auto& item : c.linked) expected.insert(linkOf(item));
        EXPECT_EQ(addresses, expected);
        EXPECT_FALSE(manager->isRegistered());
        // Registration and records must be cleared after delivery, because the next case reuses
        // the same manager.
        EXPECT_TRUE(manager->outerChainContentArray()->empty());
    }
    // Batch results must not also go out through the single-link callback.
    EXPECT_TRUE(delegate->links.empty());
}

// Without network, modes one and two both alert and send nothing, and mode one does the same when
// the session is offline. The modes differ only when the request was sent and the service answers
// busy: then mode two alerts and mode one stays silent.
TEST_F(OuterChainShareManagementTest, FailuresAlertInModeTwoOnly) {
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        bool modeTwo;
        std::vector<std::string> alerts;
        // Whether a request should reach the service; it also decides whether the test waits for a
        // reply.
        bool sent;
    };
    const std::vector<std::string> offline{"网络异常，外链生成失败！"};
    const Case cases[] = {
        {"no network", [&] { network->setFlags(0); }, true, offline, false},
        {"no network", [&] { network->setFlags(0); }, false, offline, false},
        {"session offline", [] { AppContextManagement::shareAppContextManagement().setOnline("0"); }, false, offline,
         false},
        {"busy", [&] { cloud->setBusyNext(1); }, true, offline, true},
        {"busy", [&] { cloud->setBusyNext(1); }, false, {}, true},
    };
    for (const Case& c : cases) {
        c.breakIt();
        const std::size_t before = linkRequests();
        if (c.modeTwo) {
            manager->outerChainShareTwo(fileRequest(file), screen, nullptr);
        } else {
            manager->outerChainShareOne(fileRequest(file));
        }
        // Registered after the manager, so it hears the reply after it.
        auto witness = std::make_shared<ReplyCollector>();
        client.registerResponseHandler(witness, M::kGetOutLink);
        // A busy reply in mode one leaves nothing visible to wait for. Once the witness has its
        // reply the manager has handled its own, so a missing alert is a real result and not just
        // an early look.
        if (c.sent) {
            ASSERT_TRUE(pumpUntil([&] { return !witness->replies.empty(); })) << c.what;
        }
        client.unregisterResponseHander(witness, M::kGetOutLink);
        EXPECT_EQ(alertMessages(), c.alerts) << c.what;
        EXPECT_EQ(linkRequests() > before, c.sent) << c.what;
        EXPECT_TRUE(UIActionSheet::visibleSheets().empty()) << c.what;
        EXPECT_TRUE(delegate->links.empty()) << c.what;
        dismissVisibleAlerts();
        // Restores network and session so that the next case fails only for its own reason.
        network->setFlags(kReachabilityFlagReachable);
        AppContextManagement::shareAppContextManagement().setOnline(std::nullopt);
    }
}

TEST_F(OuterChainShareManagementTest, BadRequestsAlertAndSendNothing) {
    const std::size_t before = linkRequests();
    // Three calls, two alerts: the first request lacks ids, the second lacks a type, and the empty
    // third adds no alert.
    manager->outerChainShareOne(Dict::make({{"RequestFileName", "a.txt"}, {"RequestFileType", "txt"}}));
    manager->outerChainShareOne(Dict::make({{"RequestContentIdArray", Array::make({file})}}));
    manager->outerChainShareOne(Dict::make());
    EXPECT_EQ(alertMessages(), (std::vector<std::string>{"请求外链失败,请求文件、文件夹 ID不能为空!", "非法文件格式,不支持外链"}));
    EXPECT_EQ(linkRequests(), before);

    manager->handleResponse(Dict::make({{"RequestContentIdArray", Array::make()}}), M::kGetOutLink, 0);
    manager->handleResponse(nullptr, M::kGetOutLink, 0);
    EXPECT_TRUE(delegate->links.empty()) << "a reply without entries does nothing";

    // No link has been received in this test, so copy must report an invalid address. The sheet is
    // built by hand and the callback called directly, because no reply opened one; the earlier
    // alerts are still showing, hence back().
    const auto sheet = std::make_shared<UIActionSheet>(std::nullopt, manager, std::nullopt, std::nullopt,
                                                       std::vector<std::string>{M::kMailTitle, M::kCopyTitle});
    manager->actionSheetClickedButtonAtIndex(*sheet, 1);
    EXPECT_EQ(alertMessages().back(), "粘贴到剪贴板失败，无效的外链地址！");
}
