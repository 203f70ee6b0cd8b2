#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "testserver/TestServer.h"
#include "testserver/Namespace.h"

namespace velora::testserver {

// The App Store's lookup service on a test server: GET kPath answers
// {"results": [{"version": V}]} with the published version a test sets, or
// {"results": []} while none is set; a test may put any body in its place to
// play a broken store. GET kStorePagePrefix followed by an id answers a
// small page of that application. Every member may be called from any thread.
class AppStoreLookup {
public:
    static constexpr const char* kPath = "/lookup";
    static constexpr const char* kStorePagePrefix = "/app/id";

    void install(TestServer& server);
    // "?id=%@" after the server's base address, as the client's setting reads.
    static std::string lookupAddress(const TestServer& server);
    // kStorePagePrefix and "%@" after the server's base address.
    static std::string storePageAddress(const TestServer& server);

    void setPublishedVersion(std::optional<std::string> version);
    // Replaces the whole reply body; nothing goes back to the JSON form.
    void setRawReply(std::optional<std::string> body);
    int lookups() const;

private:
    mutable std::mutex mutex_;
    std::optional<std::string> version_;
    std::optional<std::string> rawReply_;
    int lookups_ = 0;

    std::string reply();
};

}  // namespace velora::testserver
