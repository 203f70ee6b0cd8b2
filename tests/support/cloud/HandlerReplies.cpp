/*
 * Runs a handler's parser on reply texts without any network. expectAll() puts each case through
 * parse() and compares the resulting dictionary as text.
 */
#include "support/cloud/HandlerReplies.h"

#include <gtest/gtest.h>

#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

DictRef HandlerReplies::parse(ICloudProtocol& handler, int type, const std::string& xml, int expectedStatus) {
    auto output = Dict::make();
    // A wrong status is recorded but does not stop the test, so the dictionary is still returned
    // and expectAll() goes on to the remaining cases.
    EXPECT_EQ(handler.parseXml(xml, type, output), expectedStatus) << type << " " << xml;
    return output;
}

void HandlerReplies::expectAll(ICloudProtocol& handler, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(Value(parse(handler, c.type, c.xml, c.status)).description(), c.description) << c.xml;
    }
}

}  // namespace velora::testsupport
