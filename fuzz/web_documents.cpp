// A document the web view loads from a file, any bytes as its contents; the
// first byte picks what the file's name says it is (plain text, a picture,
// a PDF, or a Word document, whose PDF the converter gave back: the bytes as
// the converted copy kept for it, so LibreOffice never runs). The view reads
// it as it reads any load, lays out and draws what it shows. Files live in a
// scratch data folder.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/ScratchDataFolder.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Hex.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/URLRequest.h"
#include "platform/ui/web/OfficeConversion.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/web/UIWebView.h"

using namespace velora::platform;
using namespace velora::platform::ui;

namespace {

constexpr CGRect kFrame{{0, 0}, {320, 480}};
constexpr std::array<const char*, 4> kNames = {"page.txt", "picture.png", "document.pdf", "letter.docx"};
// The Word document whose conversion is kept; its bytes only name the copy.
const Bytes kWordDocument = {'P', 'K', 3, 4};

std::string convertedCopyPath() {
    const auto digest = crypto::Digest::sha256(kWordDocument);
    return OfficeConversion::cacheDirectory() + "/" + crypto::Hex::encode(digest, crypto::Hex::Case::Lower) + ".pdf";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velora::fuzz::useScratchDataFolder("web-documents");
    FileManager::defaultManager().createDirectory(OfficeConversion::cacheDirectory(), true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty converted copy counts as none, and the converter would run.
    if (size < 2) return 0;
    const FileManager& files = FileManager::defaultManager();
    const std::string name = kNames[data[0] % kNames.size()];
    const std::string path = Paths::documentsDirectory() + "/" + name;
    const Bytes contents(data + 1, data + size);
    const bool word = name.ends_with(".docx");
    files.createDirectory(Paths::documentsDirectory(), true);
    files.writeAtomically(path, word ? kWordDocument : contents);
    if (word) files.writeAtomically(convertedCopyPath(), contents);

    auto view = std::make_shared<UIWebView>(kFrame);
    view->loadRequest(net::URLRequest(Url::fileURLWithPath(path)));
    RunLoop::current().runUntil([&view] { return !view->isLoading(); }, std::chrono::seconds(20));
    view->page().text();
    UIGraphicsBeginImageContext(kFrame.size);
    view->drawRect(kFrame);
    UIGraphicsEndImageContext();
    return 0;
}
