/*
 * Pictures the share and compose screens against microblog services that run on a server of the
 * scene's own. The constructor points the microblog settings and the TLS trust at that server, and
 * the destructor reverts both, so the clients reach it only while the scene lives. Each write
 * method builds its screen, brings it into the wanted state by calling the handlers a person's
 * touch would reach, and writes it. Those that present over the host end in dismissAll(), because
 * the next one needs the host free.
 */
#include "tools/screens/ShareScene.h"

#include <chrono>

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureCtrlView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/AttachedPictureView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/UINoteView.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/WordsLeftView.h"
#include "Classes/sharing/CloudsRecommendManagement.h"
#include "Classes/sharing/MicroBoRecommendViewController.h"
#include "Classes/sharing/ShareViewController.h"
#include "Classes/sharing/sina/SinaAuthorizationStore.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/alerts/UIAlertView.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "testserver/MicroblogSite.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

constexpr const char* kCollageText = "周末和家人一起去公园拍的照片，拼成了一张图，分享给大家！";
constexpr const char* kShareLinkText =
    "我已通过Velora分享图片给您，一起来体验吧！客户端下载地址:https://download.velora.invalid/ipad\n"
    "https://share.velora.invalid/s/7Fq2";

void settleShareScreen() { ScreensLoopback::runFor(50); }

// Closes the alerts without animation by their button 0, so that none is left over the next
// picture.
void dismissAlerts() {
    for (const auto& alert : UIAlertView::visibleAlerts()) alert->dismissWithClickedButtonIndex(0, false);
}

}  // namespace

ShareScene::ShareScene(UIViewController& host) : host_(host) {
    // The services read OAuth timestamps and token lifetimes on the scene's clock.
    const auto now = static_cast<std::int64_t>(Clock::current().wallNow().secondsSince1970);
    // The service's clock can only be moved by an amount, so it is advanced by the difference: at
    // 1000 with the scene at 1600 it moves by 600 and both agree. A gap would let tokens look
    // expired or not yet valid.
    sina_.clock().advance(now - sina_.clock().now());
    tencent_.clock().advance(now - tencent_.clock().now());
    // The services and the site are installed before the server starts, so that no request can
    // arrive ahead of its handlers.
    sina_.install(server_);
    tencent_.install(server_);
    testserver::MicroblogSite::install(server_);
    server_.start();
    // The server's certificate comes from its own authority, which no system store knows. HTTPS
    // requests to it would fail without this extra trust.
    TLSContext::setExtraTrustedAuthorityFile(server_.authority().caCertificatePath());
    app::MicroblogSettings::shared().useLoopback(server_.baseUrl(), server_.httpsBaseUrl());
}

// Screens and alerts go first, while the server and services they may still be using exist; the
// members are destroyed only after this body.
ShareScene::~ShareScene() {
    dismissAll();
    app::MicroblogSettings::shared().useServerSet(false);
    TLSContext::setExtraTrustedAuthorityFile("");
}

// Each write is called before the earlier result is looked at, so one failure does not keep the
// remaining pictures from being made.
bool ShareScene::writeScreens(const Writer& write) {
    bool written = writeSharePicture(write);
    written = writeCompose(write, "recommend-compose.png", false) && written;
    written = writeCompose(write, "share-link-compose.png", true) && written;
    written = writePrompt(write) && written;
    return writeWidgets(write) && written;
}

// Alerts are closed before the screen beneath them. The loop then runs for 50 ms so that the
// dismissal is through before another screen is presented.
void ShareScene::dismissAll() {
    dismissAlerts();
    if (host_.presentedViewController()) host_.dismissModalViewControllerAnimated(false);
    settleShareScreen();
}

// Signs in without the login page: the service issues a token that it will recognise later, and a
// client carrying it is put into the store. The token runs out 3600 seconds from the scene's
// present time, well after the pictures are done.
void ShareScene::storeSinaSignIn() {
    app::SinaMicroblog client(app::MicroblogSettings::kSinaConsumer.key, app::MicroblogSettings::kSinaConsumer.secret,
                              "http://", {});
    client.setAccessToken(sina_.issueAccessToken());
    client.setUserID(sina_.uid());
    client.setExpirationDate(Date{Clock::current().wallNow().secondsSince1970 + 3600});
    app::SinaAuthorizationStore::store(client);
}

bool ShareScene::writeSharePicture(const Writer& write) {
    // The authorization has to be in the store before the screen is created and its switch is
    // turned on; otherwise the account would count as not bound.
    storeSinaSignIn();
    auto screen = std::make_shared<app::ShareViewController>();
    auto navigation = std::make_shared<UINavigationController>(screen);
    host_.presentModalViewController(navigation, false);
    settleShareScreen();
    UISwitch& sina = *screen->switchWithTag(app::ShareViewController::kSinaTag);
    sina.setOn(true);
    // The handler is called by hand after the switch is set, so the screen reacts as it does to a
    // tap.
    screen->switchChange(sina);
    // Turning the switch on leads to an alert, which may come only after a reply from the server.
    // The wait ends as soon as one is visible, or after 10 seconds, and then the scene goes on
    // without it.
    RunLoop::main().runUntil([] { return !UIAlertView::visibleAlerts().empty(); }, std::chrono::seconds(10));
    dismissAlerts();
    UITextView& text = *screen->messText();
    // The order follows typing: editing begins, the text changes, then the screen is told. Setting
    // the text after the last call would leave the screen with the state of the old text.
    screen->textViewDidBeginEditing(text);
    text.setText(kCollageText);
    screen->textViewDidChange(text);
    settleShareScreen();
    const bool written = write("share-picture.png", *navigation->view());
    dismissAll();
    return written;
}

bool ShareScene::writeCompose(const Writer& write, const std::string& fileName, bool shareMode) {
    auto screen = std::make_shared<app::MicroBoRecommendViewController>();
    // The mode and the link are set before the sheet is presented, so the screen loads with them.
    screen->setIsOutShare(shareMode);
    if (shareMode) screen->shareText(kShareLinkText);
    app::MicroBoRecommendViewController::presentInSheet(screen, host_, false);
    settleShareScreen();
    screen->sinaSwitch()->setOn(true);
    const bool written = write(fileName, *screen->navigationController()->view());
    dismissAll();
    return written;
}

bool ShareScene::writePrompt(const Writer& write) {
    auto& prompt = app::CloudsRecommendManagement::shareCloudsRecommendManagement();
    // The prompt takes a weak reference, so the host has to be owned by a shared_ptr; otherwise
    // weak_from_this() is empty and there is nothing to present on.
    prompt.setRootViewController(host_.weak_from_this());
    prompt.cloudsRecommendSheet(true);
    settleShareScreen();
    const auto alerts = UIAlertView::visibleAlerts();
    // When no alert came up this is false without calling the writer, since back() on an empty
    // list is undefined. With several alerts, the last in the list is pictured.
    const bool written = !alerts.empty() && write("recommend-prompt.png", *alerts.back());
    dismissAll();
    return written;
}

// The counter at 140 and at -3, a note, the thumbnail and the preview.
bool ShareScene::writeWidgets(const Writer& write) {
    auto sheet = std::make_shared<UIView>(CGRect{{0, 0}, {480, 260}});
    sheet->setBackgroundColor(UIColor::colorWithWhite(0.93, 1));
    const UIImageRef photo = UIImage::imageNamed("sharebg");
    // The pairs hold the number and the row: 140 at y 10 and -3 at y 40, which shows the counter
    // on both sides of zero.
    for (const auto& [number, y] : {std::pair{140, 10.0}, {-3, 40.0}}) {
        auto words = std::make_shared<app::WordsLeftView>(CGRect{{10, y}, {120, 20}});
        words->setWordsNum(number);
        sheet->addSubview(words);
    }
    auto thumbnail = std::make_shared<app::AttachedPictureView>(CGRect{{10, 80}, {56, 34}});
    sheet->addSubview(thumbnail);
    thumbnail->setAttachedImage(photo);
    auto note = std::make_shared<app::UINoteView>(CGRect{{140, 10}, {160, 160}});
    sheet->addSubview(note);
    note->setNoteText("网络错误");
    // The note is shown and its square's opacity set directly, so the picture does not depend on
    // the moment of a fade.
    note->setHidden(false);
    note->square()->setAlpha(0.6);
    auto preview = std::make_shared<app::AttachedPictureCtrlView>(CGRect{{300, 20}, {180, 180}});
    sheet->addSubview(preview);
    preview->attachImage(photo);
    return write("compose-widgets.png", *sheet);
}

}  // namespace velora::screens
