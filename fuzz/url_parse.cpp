// Url::parse on any text (links in replies, redirect targets), alone and
// against a base. The text of a URL it reads, or resolves, reads back as the
// same URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Url.h"

using namespace velora::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url base = *Url::parse("http://user@files.example:8080/b/c/d;p?q#f");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto url = Url::parse(text)) {
        if (Url::parse(url->absoluteString()) != url) std::abort();
        (void)url->lastPathComponent();
        (void)url->pathExtension();
        (void)url->filePath();
    }
    if (const auto resolved = Url::parse(text, base)) {
        if (Url::parse(resolved->absoluteString()) != resolved) std::abort();
    }
    return 0;
}
