// A web view's page from any bytes: read as HTML, laid out, its text, links
// and forms looked at as the view does.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ui/HTMLPageReader.h"

using namespace velora::platform;
using namespace velora::platform::ui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url kDocument = *Url::parse("http://127.0.0.1/dir/page.html");
    WebPage page = HTMLPageReader::read(std::string_view(reinterpret_cast<const char*>(data), size), kDocument);
    const CGFloat height = page.layOut(320);
    page.text();
    page.elementAt({10, height / 2});
    for (std::size_t form = 0; form < page.forms().size(); ++form) page.formFields(form);
    return 0;
}
