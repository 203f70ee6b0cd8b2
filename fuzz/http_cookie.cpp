// HTTPCookie::parse on any "Set-Cookie" value a server sends, the matching
// of what it reads against the page's URL, and the cookie storage that keeps
// it: a store of its own, whose cookies for the page and a neighbour are
// asked for, and the transport's list of session cookies.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/net/HTTPCookie.h"
#include "platform/net/HTTPCookieStorage.h"
#include "transport/TxSessionStore.h"

using namespace velora::platform;
using namespace velora::platform::net;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Url page = *Url::parse("https://www.files.example/dir/page?x=1");
    static const Url neighbour = *Url::parse("http://files.example/other");
    const auto cookie = HTTPCookie::parse(std::string(reinterpret_cast<const char*>(data), size), page);
    if (!cookie) return 0;
    (void)cookie->matches(page, Date{0});
    (void)cookie->isExpired(Date{0});
    if (!cookie->sameIdentity(*cookie)) std::abort();
    HTTPCookieStorage storage;
    storage.setCookies({cookie, cookie});
    storage.cookiesForURL(page);
    storage.cookiesForURL(neighbour);
    storage.deleteCookie(cookie);
    if (!storage.cookies().empty()) std::abort();
    velora::transport::TxSessionStore::addSessionCookie(cookie);
    velora::transport::TxSessionStore::setSessionCookies({});
    return 0;
}
