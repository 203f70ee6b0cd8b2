/*
 * Plays a store's lookup route and its application pages on a test server. The test sets a version
 * or a raw body from its own thread, and reply() reads them under the same mutex when a request
 * arrives. The lookup handler captures this object, so the object must outlive the server's use of
 * the route.
 */
#include "testserver/AppStoreLookup.h"

#include <string_view>

#include "testserver/JsonReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

void AppStoreLookup::install(TestServer& server) {
    server.route("GET", kPath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(reply(), "text/javascript; charset=utf-8");
    });
    server.routePrefix("GET", kStorePagePrefix, [](const httplib::Request& request, httplib::Response& response) {
        const std::string id = request.path.substr(std::string_view(kStorePagePrefix).size());
        // Only a non-empty run of digits counts as an id, which also keeps markup out of the page
        // built below.
        const bool digits = !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
        if (!digits) {
            response.status = 404;
            return;
        }
        response.set_content("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>应用 " + id +
                                 "</title></head><body><h1>应用 " + id + "</h1><p>Velora 测试商店</p></body></html>",
                             "text/html; charset=utf-8");
    });
}

std::string AppStoreLookup::lookupAddress(const TestServer& server) {
    // "%@" stays in the text as a placeholder for the client to fill in.
    return server.baseUrl() + kPath + "?id=%@";
}

std::string AppStoreLookup::storePageAddress(const TestServer& server) {
    return server.baseUrl() + kStorePagePrefix + "%@";
}

void AppStoreLookup::setPublishedVersion(std::optional<std::string> version) {
    std::lock_guard guard(mutex_);
    version_ = std::move(version);
}

void AppStoreLookup::setRawReply(std::optional<std::string> body) {
    std::lock_guard guard(mutex_);
    rawReply_ = std::move(body);
}

int AppStoreLookup::lookups() const {
    std::lock_guard guard(mutex_);
    return lookups_;
}

std::string AppStoreLookup::reply() {
    std::lock_guard guard(mutex_);
    ++lookups_;
    // The raw body wins over the version, and the lookup has been counted either way.
    if (rawReply_) return *rawReply_;
    const std::string results = version_ ? JsonReply::object({{"version", *version_}}) : std::string();
    return "{\"results\":[" + results + "]}";
}

}  // namespace velora::testserver
