/*
 * Checks how a chain of request handlers picks one for a numeric request type. The fake handler
 * accepts a range of types and leaves its name in what it builds or parses, so a test can read off
 * who answered. Building moves on to the next accepting handler when one returns null, whereas
 * checking and parsing stop at the first that accepts. Registration order therefore decides the
 * outcome.
 */
#include "CloudClient/int/framework/InternalManager.h"

#include <gtest/gtest.h>

#include "CloudClient/int/framework/ClientLog.h"
#include "CloudClient/int/framework/HttpParam.h"
#include "support/log/CapturingLogger.h"

using namespace velora::cloud;
using namespace velora::testsupport;

namespace {

// Accepts [first, last]; builds a record naming itself unless told not to.
class FakeService : public ICloudProtocol {
public:
    FakeService(int first, int last, std::string name) : first_(first), last_(last), name_(std::move(name)) {}

    bool builds = true;
    // While empty, the fake reports that it has no check. parameterCheck dereferences this, so it
    // may be called only after respondsToParameterCheck has returned true.
    std::optional<int> check;
    int parseResult = 0;

    bool canHandleReq(int type) override { return type >= first_ && type <= last_; }
    std::shared_ptr<HttpParam> createXmlRequest(const DictRef&, int type) override {
        if (!builds) return nullptr;
        auto param = std::make_shared<HttpParam>();
        param->setStrUrl(name_);
        param->setType(type);
        return param;
    }
    int parseXml(const OptionalText&, int, const DictRef& output) override {
        output->set("parsedBy", name_);
        return parseResult;
    }
    bool respondsToParameterCheck() const override { return check.has_value(); }
    int parameterCheck(const DictRef&, int) override { return *check; }

private:
    int first_;
    int last_;
    std::string name_;
};

// Type 150 fits all three: silent returns null, second builds, and third is not needed. Type 120
// fits only silent and 300 fits none, so those two calls give null and account for the two failure
// lines.
TEST(InternalManagerTest, FirstAcceptingHandlerThatBuildsWins) {
    InternalManager chain;
    auto silent = std::make_shared<FakeService>(100, 199, "silent");
    silent->builds = false;
    auto second = std::make_shared<FakeService>(150, 160, "second");
    chain.registerRequestHandler(silent);
    chain.registerRequestHandler(second);
    chain.registerRequestHandler(std::make_shared<FakeService>(150, 150, "third"));

    auto logger = CapturingLogger::attach();
    zzSetLogLevel(ClientLog::kError);
    auto param = chain.createXmlRequest(Dict::make(), 150);
    EXPECT_FALSE(chain.createXmlRequest(Dict::make(), 120));
    EXPECT_FALSE(chain.createXmlRequest(Dict::make(), 300));
    // Logging is put back before the first ASSERT, which could leave the test early and skip this.
    zzSetLogLevel(0);
    logger->detach();

    ASSERT_TRUE(param);
    EXPECT_EQ(param->strUrl(), "second");
    EXPECT_EQ(logger->messages(), std::vector<std::string>(2, InternalManager::kCreateFailedLog));
}

TEST(InternalManagerTest, FirstAcceptingHandlerDecidesCheckAndParse) {
    InternalManager chain;
    auto first = std::make_shared<FakeService>(100, 199, "first");
    auto second = std::make_shared<FakeService>(100, 199, "second");
    second->check = 77;
    second->parseResult = 5;
    chain.registerRequestHandler(first);
    chain.registerRequestHandler(second);

    // first accepts 100 but has no check, so the answer is 0 and the 77 of second is not used.
    EXPECT_EQ(chain.parameterCheck(Dict::make(), 100), 0);
    EXPECT_EQ(chain.parameterCheck(Dict::make(), 500), 0);
    first->check = 42;
    EXPECT_EQ(chain.parameterCheck(Dict::make(), 100), 42);

    auto output = std::make_shared<Dict>();
    EXPECT_EQ(chain.parseXml("x", 100, output), 0);
    EXPECT_EQ(output->get("parsedBy").string(), "first");
    // A type without a taker parses to -1, while parameterCheck answers 0 for it.
    EXPECT_EQ(chain.parseXml("x", 500, output), -1);
}

}  // namespace
