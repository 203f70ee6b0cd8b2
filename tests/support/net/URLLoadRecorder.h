#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/net/URLConnection.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A URL connection delegate that keeps everything it hears, and loads a
// request to its end on the main run loop.
class URLLoadRecorder : public URLConnectionDelegate, public std::enable_shared_from_this<URLLoadRecorder> {
public:
    struct Send {
        std::string url;
        int redirectStatus;  // 0 for the first send
    };

    // Starts the load and pumps the main run loop until it ends (five seconds at most).
    bool load(const URLRequest& request);

    std::optional<URLRequest> willSendRequest(URLConnection& connection, const URLRequest& request,
                                              const URLResponseRef& redirectResponse) override;
    void didReceiveResponse(URLConnection& connection, const URLResponseRef& response) override;
    void didReceiveData(URLConnection& connection, const Bytes& data) override;
    void didFailWithError(URLConnection& connection, const ErrorRef& error) override;
    void didFinishLoading(URLConnection& connection) override;

    std::string body() const { return std::string(data.begin(), data.end()); }

    bool refuseRedirects = false;
    URLConnectionRef connection;
    std::vector<Send> sends;
    URLResponseRef response;
    Bytes data;
    ErrorRef error;
    bool finished = false;
};

// A plain request for `url`, which must parse.
URLRequest urlRequestFor(const std::string& url);

}  // namespace velora::testsupport
