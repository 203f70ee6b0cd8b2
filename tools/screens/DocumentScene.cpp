#include "tools/screens/DocumentScene.h"

#include <filesystem>
#include <fstream>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/ui/controls/UIButton.h"
#include "tools/screens/ScreensLoopback.h"

namespace velora::screens {

namespace {

// A folder of its own, so that other scenes' files never show here.
constexpr const char* kSceneFolderName = "文档场景";
constexpr int kOpenRow = 1;
// Where the split view shows its detail, under the navigation bar: the
// viewer lays its toolbar strip over the navigation view at that height.
constexpr CGRect kDetailFrame{{208, 20}, {816, 748}};
constexpr const char* kTextName = "使用说明.txt";
constexpr const char* kText =
    "云端文档使用说明\n\n一、上传：在本地文档中选择文件，点击上传按钮。\n"
    "二、下载：在云端文档中点击下载按钮，文件保存到本地文档。\n三、分享：点击分享按钮获取外链。\n";

}  // namespace

DocumentScene::DocumentScene(ScreensLoopback& loopback, UIWindow& window) : loopback_(loopback), window_(window) {}

bool DocumentScene::writeDocuments(const Writer& write) {
    seed();
    screen_ = std::make_shared<app::DocViewController>();
    navigation_ = std::make_shared<UINavigationController>(screen_);
    window_.setRootViewController(navigation_);
    navigation_->view()->setFrame(kDetailFrame);
    ScreensLoopback::pumpUntil([this] { return screen_->wordArray()->size() > 0 && !screen_->isHUDShown(); });
    ScreensLoopback::runFor(500);
    bool written = writeList(write);
    written = writeViewer(write) && written;
    window_.setRootViewController(nullptr);
    return written;
}

// Twenty documents, so that the "more" row shows, and one Chinese text file.
void DocumentScene::seed() {
    auto& disk = loopback_.cloud().store();
    // The list shows every document of the account: the earlier scenes'
    // ones (their pictures are written by now) go first.
    std::vector<std::string> earlier;
    for (const auto& content : disk.contentsByType(CloudStore::kAllDocuments, "", 1, 0).contents) {
        earlier.push_back(content.contentID);
    }
    disk.remove(earlier, {});
    const std::string folder = disk.createCatalog(disk.rootCatalogID(), kSceneFolderName).value.catalogID;
    for (const char* name : {"年度报告.pdf", "会议纪要.doc", "预算表.xls", "产品介绍.ppt", "说明.txt", "网页.html"}) {
        disk.addContent(folder, name, Bytes(250'000, 1));
    }
    for (int i = 0; i < 14; ++i) disk.addContent(folder, "资料 " + std::to_string(i + 1) + ".docx", Bytes(90'000, 2));
    const std::filesystem::path local = Paths::homeDirectory() + app::DocViewController::kDocFolder;
    std::filesystem::create_directories(local);
    std::ofstream(local / kTextName, std::ios::binary) << TextEncoding::encode(kText, TextEncoding::kGb18030).value_or("");
}

bool DocumentScene::writeList(const Writer& write) {
    auto toggle = UIButton::buttonWithType(UIButtonType::Custom);
    toggle->setTag(kOpenRow + app::DocViewController::kTagBase);
    screen_->showAcitonSheet(*toggle);
    ScreensLoopback::runFor(700);
    return write("documents.png", *navigation_->view());
}

bool DocumentScene::writeViewer(const Writer& write) {
    auto viewer = std::make_shared<app::DocDetailViewController>();
    viewer->setTitle(kTextName);
    viewer->setDocURL(Paths::homeDirectory() + app::DocViewController::kDocFolder + "/" + kTextName);
    viewer->setIsLocalFile(true);
    navigation_->pushViewController(viewer, false);
    ScreensLoopback::pumpUntil([&viewer] { return viewer->isStartShow(); });
    ScreensLoopback::runFor(500);
    return write("document-viewer.png", *navigation_->view());
}

}  // namespace velora::screens
