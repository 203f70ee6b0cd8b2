#pragma once

#include "platform/net/URLProtocol.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A URL protocol for "echo:" requests that answers at once from memory: status
// 200 with the request's path as the body. Register it with
// URLProtocol::registerClass(URLProtocol::classOf<EchoURLProtocol>()).
class EchoURLProtocol : public URLProtocol {
public:
    static constexpr const char* kClassName = "EchoURLProtocol";
    static bool canInitWithRequest(const URLRequest& request) { return request.url().scheme() == "echo"; }
    static URLRequest canonicalRequestForRequest(const URLRequest& request) { return request; }
    using URLProtocol::URLProtocol;

    void startLoading() override;
    void stopLoading() override {}
};

}  // namespace velora::testsupport
