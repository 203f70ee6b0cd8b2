// HTTPCookie::parse on any "Set-Cookie" value a server sends, and the
// matching of what it reads against the page's URL.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/HTTPCookie.h"

using namespace velora::platform;
using namespace velora::platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url page = *Url::parse("https://www.files.example/dir/page?x=1");
    const auto cookie = HTTPCookie::parse(std::string(reinterpret_cast<const char*>(data), size), page);
    if (!cookie) return 0;
    (void)cookie->matches(page, Date{0});
    (void)cookie->isExpired(Date{0});
    if (!cookie->sameIdentity(*cookie)) std::abort();
    return 0;
}
