#pragma once

#include <memory>
#include <string>

#include "platform/net/URLProtocol.h"
#include "platform/net/Namespace.h"

namespace velora::platform::net {

// The loading system's own handler of "file:" loads, used when no
// registered protocol takes a request: the whole file as the body of a 200
// reply whose "Content-Type" follows the file's extension. A missing or
// unreadable file (or a folder) fails with URLError::kFileDoesNotExist.
// Reports everything from startLoading.
class FileURLProtocol : public URLProtocol {
public:
    static constexpr const char* kClassName = "FileURLProtocol";

    static bool canInitWithRequest(const URLRequest& request);
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }
    // "application/octet-stream" for an extension it does not know.
    static std::string mimeTypeForExtension(const std::string& extension);

    FileURLProtocol(const URLRequest& request, std::shared_ptr<URLProtocolClient> client);

    void startLoading() override;
    void stopLoading() override {}
};

}  // namespace velora::platform::net
