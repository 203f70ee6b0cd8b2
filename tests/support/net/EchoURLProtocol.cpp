/*
 * Answers from within startLoading: response, body and finish reach the client in that order
 * before the call returns, so there is nothing left for stopLoading to cancel.
 */
#include "support/net/EchoURLProtocol.h"

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

void EchoURLProtocol::startLoading() {
    const std::string& path = request().url().path();
    client()->didReceiveResponse(*this, std::make_shared<URLResponse>(request().url(), 200, Dict()),
                                 URLCacheStorageAllowed);
    client()->didLoadData(*this, Bytes(path.begin(), path.end()));
    client()->didFinishLoading(*this);
}

}  // namespace velora::testsupport
