#pragma once

#include <string>

#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The product's own microblog site on the loopback's HTTP address: a page
// at kPath (and below it), the redirect URI both microblog services have
// registered for the application.
class MicroblogSite {
public:
    static constexpr const char* kPath = "/mb/site";
    static constexpr const char* kPage =
        "<html><head><title>Velora</title></head><body><h1>Velora microblog</h1></body></html>";

    static void install(TestServer& server);
    // "http://127.0.0.1:PORT/mb/site"
    static std::string address(const TestServer& server);
};

}  // namespace velora::testserver
