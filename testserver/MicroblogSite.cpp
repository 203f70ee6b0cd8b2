/*
 * Answers GET requests under kPath with one fixed HTML page, whatever they carry, and derives its
 * full address from the server's base URL.
 */
#include "testserver/MicroblogSite.h"

#include "testserver/Namespace.h"

namespace velora::testserver {

void MicroblogSite::install(TestServer& server) {
    server.routePrefix("GET", kPath, [](const httplib::Request&, httplib::Response& response) {
        response.set_content(kPage, "text/html;charset=utf-8");
    });
}

std::string MicroblogSite::address(const TestServer& server) { return server.baseUrl() + kPath; }

}  // namespace velora::testserver
