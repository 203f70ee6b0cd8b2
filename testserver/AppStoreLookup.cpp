#include "testserver/AppStoreLookup.h"

#include "testserver/JsonReply.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

void AppStoreLookup::install(TestServer& server) {
    server.route("GET", kPath, [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(reply(), "text/javascript; charset=utf-8");
    });
}

std::string AppStoreLookup::lookupAddress(const TestServer& server) {
    return server.baseUrl() + kPath + "?id=%@";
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
    if (rawReply_) return *rawReply_;
    const std::string results = version_ ? JsonReply::object({{"version", *version_}}) : std::string();
    return "{\"results\":[" + results + "]}";
}

}  // namespace velora::testserver
