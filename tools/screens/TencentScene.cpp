/*
 * Signs an engine in on a loopback service, opens its compose, friend-picker and repost screens
 * over the host, and hands each one's view to the writer once its data has arrived. The
 * constructor starts the server, points the shared TLS and microblog settings at it and seeds the
 * lists before it makes the engine; the destructor logs out and resets those settings. During
 * writeScreens the scene's clock is pinned and moves only through settle, while runUntil waits for
 * the network's results.
 */
#include "tools/screens/TencentScene.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "Classes/SDK/MicroblogSettings.h"
#include "Classes/SDK/TencentMicroblogSDK/FileStreame.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBFriendViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRebroadcastMsgViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/RelayModule/TMBRepeatViewController.h"
#include "Classes/SDK/TencentMicroblogSDK/TMBAuthorizeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/TLSContext.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/controllers/UINavigationController.h"
#include "testserver/MicroblogSite.h"
#include "testserver/TencentAvatars.h"
#include "tools/screens/SolidPicture.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

using testserver::TencentApiAnswers;
using testserver::TencentAvatars;

constexpr const char* kComposeText = "周末去西湖走走，风景真好！";
constexpr const char* kRepostText = "这段视频太有意思了，推荐给大家看看。";
// The limit for each wait on lists, avatars or the thumbnail; when it runs out, that picture is
// skipped and the result is false.
constexpr auto kMicroblogPatience = std::chrono::seconds(20);
constexpr std::uint32_t kPhotoColour = 0x43a047;

// No path, or content that is not an array, counts as 0, so a poll simply goes on until the list
// is in place.
std::size_t cachedCount(const std::optional<std::string>& path) {
    const Value list = path ? PropertyList::readFromFile(*path) : Value();
    return list.isArray() ? list.array()->size() : 0;
}

}  // namespace

TencentScene::TencentScene(UIViewController& host, SceneClock& clock) : host_(host), clock_(clock) {
    const auto now = static_cast<std::int64_t>(Clock::current().wallNow().secondsSince1970);
    // advance takes a difference, not a time: a service clock at 1000 with the wall clock at 1500
    // is moved on by 500.
    tencent_.clock().advance(now - tencent_.clock().now());
    tencent_.install(server_);
    testserver::MicroblogSite::install(server_);
    server_.start();
    TLSContext::setExtraTrustedAuthorityFile(server_.authority().caCertificatePath());
    app::MicroblogSettings::shared().useLoopback(server_.baseUrl(), server_.httpsBaseUrl());
    seedService();
    engine_ = std::make_shared<app::TMBEngine>(app::MicroblogSettings::kTencentAppKey,
                                               app::MicroblogSettings::kTencentConsumer.secret,
                                               app::MicroblogSettings::shared().microblogSite());
    // shared_from_this needs the host to be owned by a shared_ptr already; a host on the stack
    // would make it throw.
    engine_->setRootViewController(std::static_pointer_cast<UIViewController>(host_.shared_from_this()));
    auto authorize = std::make_shared<app::TMBAuthorizeViewController>();
    // Signs in without showing the authorize screen: a grant issued by the service itself is
    // handed over as if that controller had obtained it.
    engine_->authorizeDidSucceedWithAccessToken(*authorize, tencent_.issueGrant().pairs());
}

TencentScene::~TencentScene() {
    // The screens go first, while the engine and the server still exist; members are destroyed
    // only after this body.
    dismissAll();
    engine_->logOut();
    app::MicroblogSettings::shared().useServerSet(false);
    TLSContext::setExtraTrustedAuthorityFile("");
}

void TencentScene::seedService() {
    const auto avatar = [this](const char* name) { return TencentAvatars::address(server_, name); };
    // writeCompose waits for exactly these sizes, 6 friends, 1 frequent contact and 3 topics, and
    // repeats the friends' avatar names, so a change here has to be made there too.
    tencent_.answers().setMutualFriends({{"zhangsan", "张三", "", avatar("zhangsan.png")},
                                         {"lisi", "李四", "", avatar("lisi")},
                                         {"zoe", "zoe", "", avatar("zoe.png")},
                                         {"nine", "9号", "", avatar("nine")},
                                         {"lvxing", "旅行家", "", avatar("lvxing")},
                                         {"wangwu", "王五", "", avatar("wangwu.png")}});
    tencent_.answers().setIntimateFriends({{"wangwu", "王五", "", avatar("wangwu.png")}});
    tencent_.answers().setTopics({"西湖", "周末", "旅行"});
    tencent_.answers().setVideoThumbnail(kVideo, avatar("thumbnail.png") + "/100");
}

bool TencentScene::writeScreens(const Writer& write) {
    clock_.pin();
    bool written = writeCompose(write);
    // The repost screen is tried even after a failed compose, and either failure makes the result
    // false.
    written = writeRepost(write) && written;
    clock_.unpin();
    return written;
}

// Null when the presenter shows nothing, shows something other than a navigation controller, or
// has a different type of screen on top.
template <class Screen>
std::shared_ptr<Screen> TencentScene::presented(const UIViewController& presenter) const {
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(presenter.presentedViewController());
    return navigation ? std::dynamic_pointer_cast<Screen>(navigation->topViewController()) : nullptr;
}

// Stepping the clock alone runs nothing; the short turn of the run loop lets work that has come
// due take place.
void TencentScene::settle(double seconds) {
    clock_.step(platform::seconds(seconds));
    ScreensLoopback::runFor(50);
}

void TencentScene::dismissAll() {
    // Dismissing from the host also takes down what is stacked above its screen, such as the
    // friend picker over the compose screen.
    if (host_.presentedViewController()) host_.dismissModalViewControllerAnimated(false);
    settle(1);
}

bool TencentScene::writeCompose(const Writer& write) {
    const UIImageRef photo = UIImage::imageWithData(SolidPicture::png(640, 480, kPhotoColour));
    engine_->UIBroadCastMsgWithContent(kComposeText, photo, nullptr, host_.weak_from_this(), {}, {}, {});
    settle(1);
    auto screen = presented<app::TMBRebroadcastMsgViewController>(host_);
    if (!screen) return false;
    const std::string account = engine_->name();
    const bool cached = RunLoop::main().runUntil(
        [&] {
            // The lists are looked for in the account's cache files, not on the screen, and the
            // full counts keep a partly filled cache from ending the wait.
            return cachedCount(app::FileStreame::getMutualFriendPath(account)) == 6 &&
                   cachedCount(app::FileStreame::getIntimateFriendPath(account)) == 1 &&
                   cachedCount(app::FileStreame::getTopicPath(account)) == 3;
        },
        kMicroblogPatience);
    settle(1);
    bool written = cached && write("tencent-compose.png", *screen->navigationController()->view());

    screen->friendSearchBtnClicked();
    settle(1);
    // The compose screen presents the picker, so it is the presenter here, not the host.
    auto picker = presented<app::TMBFriendViewController>(*screen);
    if (!picker) return false;
    std::vector<std::string> avatars;
    for (const char* name : {"zhangsan.png", "lisi", "zoe.png", "nine", "lvxing", "wangwu.png"}) {
        // The cache path depends on the account and the avatar's address, so the address is built
        // just as seedService builds it.
        avatars.push_back(*app::FileStreame::getHeadPath(account, TencentAvatars::address(server_, name)));
    }
    const bool loaded = RunLoop::main().runUntil(
        [&] { return std::ranges::all_of(avatars, [](const auto& path) { return std::filesystem::exists(path); }); },
        kMicroblogPatience);
    settle(1);
    written = loaded && write("tencent-friends.png", *picker->navigationController()->view()) && written;
    dismissAll();
    return written;
}

bool TencentScene::writeRepost(const Writer& write) {
    const std::string picture = TencentAvatars::address(server_, "picture.png") + "/100";
    engine_->UICreatRebroadWithContent(kRepostText, picture, kVideo, nullptr, host_.weak_from_this(), {}, {}, {});
    settle(1);
    auto screen = presented<app::TMBRepeatViewController>(host_);
    if (!screen) return false;
    const bool arrived = RunLoop::main().runUntil(
        [&] { return screen->pageControl() && !screen->playMark()->isHidden() && !screen->activity()->isAnimating(); },
        kMicroblogPatience);
    settle(1);
    const bool written = arrived && write("tencent-repost.png", *screen->navigationController()->view());
    dismissAll();
    return written;
}

}  // namespace velora::screens
