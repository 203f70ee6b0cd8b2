/*
 * Stages the e-book list and the document viewer in a window and hands their views to the caller's
 * writer. The cloud folder is seeded and the two documents are converted before a screen exists,
 * because the list loads from the first and the viewer opens the second from disk. One navigation
 * controller then carries everything: the list is its root, and a viewer is pushed, drawn and
 * popped for each document. Progress depends on pumping the main loop, so each picture comes after
 * a wait for loading to end. A failed step turns the final result false, but the later pictures
 * are still attempted.
 */
#include "tools/screens/EBookScene.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "Classes/media/DocDetailViewController.h"
#include "Classes/session/core/AppContextManagement.h"
#include "platform/foundation/ChildProcess.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Url.h"

namespace velora::screens {

namespace {

constexpr const char* kBooksFolderName = "电子书";
// Where the split view shows its detail, under the navigation bar: the
// viewer lays its toolbar strip over the navigation view at that height.
constexpr CGRect kBookListFrame{{208, 20}, {816, 748}};
// LibreOffice starts slowly on a busy machine.
constexpr auto kConversionLimit = std::chrono::minutes(3);
// Counts calls of pumpUntil, each with its own time limit. The viewer gets up to nine of them
// before the scene stops waiting.
constexpr int kConversionWaits = 9;

constexpr const char* kReportPage =
    "<html><head><meta charset='utf-8'></head><body><p>&nbsp;</p><p>&nbsp;</p><h1>年度报告</h1>"
    "<p>一、业务概况：全年新增用户一百二十万，云端存储容量增长百分之四十。</p>"
    "<p>二、产品进展：音乐、文档与电子书服务上线，支持在线阅读与分享外链。</p></body></html>";
constexpr const char* kMinutesPage =
    "<html><head><meta charset='utf-8'></head><body><p>&nbsp;</p><p>&nbsp;</p><p>&nbsp;</p><h2>会议纪要</h2>"
    "<p>时间：三月一日上午十点　地点：第二会议室</p>"
    "<p>议题：电子书频道上线计划。决定：四月完成测试，五月正式发布。</p></body></html>";

// One document to make. The extension does three jobs: it is the format asked of LibreOffice, the
// name of the work subfolder, and the ending of the converted file.
struct Conversion {
    const char* page;
    const char* source;
    const char* extension;
    const char* target;
};
const Conversion kConversions[] = {
    {kReportPage, "report.html", "pdf", EBookScene::kPdfName},
    {kMinutesPage, "minutes.html", "docx", EBookScene::kDocxName},
};

// Converted documents are copied here and the viewer opens them from here, so both sides must keep
// using this one path.
std::filesystem::path docFolder() { return Paths::homeDirectory() + app::DocViewController::kDocFolder; }

}  // namespace

EBookScene::EBookScene(ScreensLoopback& loopback, UIWindow& window) : loopback_(loopback), window_(window) {}

bool EBookScene::writeEBooks(const Writer& write) {
    seedBooks();
    bool written = makeDocuments();
    screen_ = std::make_shared<app::EBookViewController>();
    navigation_ = std::make_shared<UINavigationController>(screen_);
    window_.setRootViewController(navigation_);
    navigation_->view()->setFrame(kBookListFrame);
    ScreensLoopback::pumpUntil([this] { return screen_->wordArray()->size() > 0 && !screen_->isHUDShown(); });
    ScreensLoopback::runFor(500);
    // The call stands before "&& written" so that an earlier failure cannot short-circuit it and
    // leave a picture undrawn.
    written = write("ebooks.png", *navigation_->view()) && written;
    written = writeViewer("document-viewer-pdf.png", kPdfName, write) && written;
    written = writeViewer("document-viewer-docx.png", kDocxName, write) && written;
    window_.setRootViewController(nullptr);
    return written;
}

// Runs before the list controller is created, so the folder's ID is already in the shared context
// when the screen looks for its books.
void EBookScene::seedBooks() {
    auto& disk = loopback_.cloud().store();
    const std::string folder = disk.createCatalog(disk.rootCatalogID(), kBooksFolderName).value.catalogID;
    const std::pair<const char*, std::size_t> books[] = {
        {"三国演义.txt", 1'800'000}, {"红楼梦.pdf", 5'200'000}, {"西游记.doc", 2'400'000},
        {"水浒传.rtf", 2'100'000},   {"论语译注.html", 380'000}, {"唐诗三百首.pdf", 960'000},
        {"宋词选.ppt", 1'200'000},   {"诗经.xls", 420'000},
    };
    // The contents are filler, one repeated byte, whatever the extension says; only names and
    // sizes matter. Together the eight books take about 14.5 million bytes.
    for (const auto& [name, size] : books) disk.addContent(folder, name, Bytes(size, 1));
    app::AppContextManagement::shareAppContextManagement().setEBookeCatalogID(folder);
}

// Both converters run at once, each in a profile of its own.
bool EBookScene::makeDocuments() {
    const std::filesystem::path work = loopback_.folder() / "ebook-scene";
    std::vector<std::unique_ptr<ChildProcess>> converters;
    for (const Conversion& conversion : kConversions) {
        const std::filesystem::path out = work / conversion.extension;
        // Also creates the work folder above it, which the stream on the next line needs, since a
        // stream does not create folders. That stream is a temporary, so the page is flushed and
        // closed before the converter starts.
        std::filesystem::create_directories(out);
        std::ofstream(work / conversion.source, std::ios::binary) << conversion.page;
        // A null process is stored too, which keeps each index in step with kConversions for the
        // loop below.
        converters.push_back(ChildProcess::start(
            "soffice", {"--headless", "--norestore",
                        "-env:UserInstallation=" + Url::fileURLWithPath((out / "profile").string()).absoluteString(),
                        "--convert-to", conversion.extension, "--outdir", out.string(),
                        "--infilter=HTML (StarWriter)", (work / conversion.source).string()}));
    }
    std::filesystem::create_directories(docFolder());
    bool made = true;
    for (std::size_t index = 0; index < converters.size(); ++index) {
        const Conversion& conversion = kConversions[index];
        // The limit applies to each converter in turn, so the two waits can take six minutes at
        // worst.
        if (converters[index]) converters[index]->wait(kConversionLimit);
        // For the first entry this is pdf/report.pdf under the work folder: report.html with its
        // ending replaced, in the folder given as --outdir.
        const std::filesystem::path result = work / conversion.extension /
                                             std::filesystem::path(conversion.source).replace_extension(conversion.extension);
        std::error_code error;
        // With an error code the copy reports a missing result instead of throwing, so one failed
        // conversion does not keep the other document from being copied.
        std::filesystem::copy_file(result, docFolder() / conversion.target,
                                   std::filesystem::copy_options::overwrite_existing, error);
        made = made && !error;
    }
    return made;
}

// Title, path and local flag are set before the push, so they are in place by the time the viewer
// appears. The viewer is popped again even when nothing was written, which leaves the list on top
// for the next call.
bool EBookScene::writeViewer(const std::string& pictureName, const std::string& fileName, const Writer& write) {
    auto viewer = std::make_shared<app::DocDetailViewController>();
    viewer->setTitle(fileName);
    viewer->setDocURL((docFolder() / fileName).string());
    viewer->setIsLocalFile(true);
    navigation_->pushViewController(viewer, false);
    // A Word document is converted first, which may take longer than one wait.
    const auto shown = [&viewer] { return !viewer->webView()->isLoading(); };
    bool loaded = false;
    // Stops at the first wait that sees the web view idle. Running out of waits is not a failure
    // in itself; isStartShow decides below whether there is a page to draw.
    for (int wait = 0; wait < kConversionWaits && !loaded; ++wait) loaded = ScreensLoopback::pumpUntil(shown);
    ScreensLoopback::runFor(500);
    const bool written = viewer->isStartShow() && write(pictureName, *navigation_->view());
    navigation_->popViewControllerAnimated(false);
    ScreensLoopback::runFor(100);
    return written;
}

}  // namespace velora::screens
