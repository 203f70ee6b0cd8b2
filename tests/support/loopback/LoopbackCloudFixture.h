#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testserver/LoopbackCloud.h"
#include "testserver/XmlRequest.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

// A loopback cloud disk at "http://cloud" for tests of its answers, with
// helpers to fill it and to ask it.
class LoopbackCloudFixture : public ::testing::Test {
protected:
    static constexpr const char* kBaseUrl = "http://cloud";

    LoopbackCloud cloud{[] { return std::string(kBaseUrl); }, "7"};

    CloudStore& store() { return cloud.store(); }
    // The parsed reply to a request body.
    XmlRequest ask(const std::string& body);
    static std::string resultCode(const XmlRequest& reply);
    std::string folder(const std::string& name, const std::string& parentID = {});
    // A whole file placed in the folder; its content id.
    std::string file(const std::string& name, const std::string& bytes, const std::string& parentID);
};

}  // namespace velora::testsupport
