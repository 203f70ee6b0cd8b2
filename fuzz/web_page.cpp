// A web view's page from any bytes: read as HTML (nested as deep as the
// input likes), laid out, its text, links and forms looked at as the view
// does, and each picture address put to the rule of which files a page may
// read, for a page that came from a file of the scratch folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "ScratchDataFolder.h"
#include "platform/ui/web/HTMLPageReader.h"
#include "platform/ui/web/WebPagePictureFile.h"

using namespace velora::platform;
using namespace velora::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string kFolder = velora::fuzz::useScratchDataFolder("web_page");
    static const Url kDocument = Url::fileURLWithPath(kFolder + "/Documents/page.html");
    static const std::string kRealFolder = std::filesystem::canonical(kFolder).string();
    WebPage page = HTMLPageReader::read(std::string_view(reinterpret_cast<const char*>(data), size), kDocument);
    const CGFloat height = page.layOut(320);
    page.text();
    page.elementAt({10, height / 2});
    for (std::size_t form = 0; form < page.forms().size(); ++form) page.formFields(form);
    for (const WebPageElement& element : page.elements()) {
        if (element.kind != WebPageElement::Kind::Image || !element.url) continue;
        if (auto path = WebPagePictureFile::readablePath(*element.url, kDocument)) {
            if (path->rfind(kRealFolder, 0) != 0) std::abort();
        }
    }
    return 0;
}
