/*
 * Checks how BaseService builds request parameters and how it turns reply XML into a status,
 * dictionaries and lists. The parsing tests send their text through the fixture's root helper,
 * which fills the shared document and returns its root element for the conversion under test.
 */
#include "CloudClient/int/business/BaseService.h"

#include <gtest/gtest.h>

#include "formats/xml/TreeXMLElement.h"

using namespace velora::cloud;
using namespace velora::formats::xml;

namespace {

class BaseServiceTest : public ::testing::Test {
protected:
    BaseService service;
    std::shared_ptr<TreeXMLDocument> document;

    // The status and the dictionary of this parse are dropped, so the text given here has to be
    // well-formed. The document member is reused by the next call; the tests finish with one
    // element before they ask for another.
    TreeXMLElementRef root(const std::string& xml) {
        auto dict = std::make_shared<Dict>();
        service.parseRootelement(xml, document, dict);
        return document->rootElement();
    }
};

TEST_F(BaseServiceTest, RequestRecordOnTheCloudServerWithTimeout) {
    // This form puts the configured server before the path and turns the text "30" into the number
    // 30.
    auto param = service.createHttpParamWithType(6000, "/devapp/IUser", Dict::make({{"Timeout", "30"}}));
    EXPECT_EQ(param->strUrl(), *Config::getInstance().strOseServer() + "/devapp/IUser");
    EXPECT_EQ(param->strMethod(), "POST");
    EXPECT_EQ(param->type(), 6000);
    EXPECT_EQ(param->timeout(), 30);
    EXPECT_EQ(param->dictHead()->size(), 5u);

    // The address is taken as given here, with no server put before it, and a dictionary without a
    // Timeout entry gives 0.
    auto withoutTimeout = service.createHttpParamWithUrl("http://h/p", 7, Dict::make());
    EXPECT_EQ(withoutTimeout->strUrl(), "http://h/p");
    EXPECT_EQ(withoutTimeout->timeout(), 0);
}

TEST_F(BaseServiceTest, ReplyRootChecks) {
    struct Case {
        std::string xml;
        int status;
        std::string description;  // of the dictionary
    };
    // The status is the number in resultCode, or -1 when that is absent or no number. The
    // dictionary still keeps what was read: "abc" stays as text beside the status -1. Of two desc
    // elements the last wins, so a then b gives b.
    const Case cases[] = {
        {"<r resultCode=\"0\"/>", 0, "{\n    resultCode = 0;\n}"},
        {"<r resultCode=\"9151\"><desc>a</desc><desc>b</desc></r>", 9151,
         "{\n    resultCode = 9151;\n    desc = b;\n}"},
        {"<r resultCode=\"9151\"/>", 9151, "{\n    resultCode = 9151;\n}"},
        {"<r resultCode=\"abc\"><desc>x</desc></r>", -1, "{\n    resultCode = abc;\n    desc = x;\n}"},
        {"<r/>", -1, "{\n}"},
        {"not xml", -1, "{\n}"},
    };
    for (const auto& c : cases) {
        auto dict = std::make_shared<Dict>();
        EXPECT_EQ(service.parseRootelement(c.xml, document, dict), c.status) << c.xml;
        EXPECT_EQ(Value(dict).description(), c.description) << c.xml;
    }
    EXPECT_EQ(service.parseRootelement(std::nullopt, document, std::make_shared<Dict>()), -1);
}

TEST_F(BaseServiceTest, ListsOfDictionaries) {
    auto empties = root("<r resultCode=\"0\"><e/><e/></r>");
    auto list = service.parseNodeToDictList(empties, "e");
    ASSERT_TRUE(list);
    // Two empty entries give an empty list, while a name that matches nothing gives a null one, so
    // a caller can tell the two apart.
    EXPECT_TRUE(list->empty());
    EXPECT_FALSE(service.parseNodeToDictList(empties, "missing"));

    // The x element between the entries is skipped, and the two dictionaries keep the order of the
    // reply.
    auto entries = root("<r resultCode=\"0\"><e><id>1</id><n>a</n></e><x/><e><id>2</id></e></r>");
    list = service.parseNodeToDictList(entries, "e");
    ASSERT_TRUE(list);
    EXPECT_EQ(Value(list).description(), "(\n    {\n        id = 1;\n        n = a;\n    },\n    {\n        id = 2;\n    }\n)");
}

TEST_F(BaseServiceTest, RecursiveConversionStopsAtTheSecondLevel) {
    auto element = root("<r resultCode=\"0\"><a>1</a><b><c>2</c><d>3</d></b></r>");
    auto dict = service.parseNodeListToDictRecursively(element);
    ASSERT_TRUE(dict);
    EXPECT_EQ(dict->get("a").string(), "1");
    EXPECT_EQ(Value(dict->get("b")).description(), "{\n    c = 2;\n    d = 3;\n}");

    // With a single child, b turns into that child's text "2" and the name c is lost; with two
    // children, as above, it is a dictionary. A caller has to expect both forms.
    auto single = root("<r resultCode=\"0\"><a>1</a><b><c>2</c></b></r>");
    EXPECT_EQ(service.parseNodeListToDictRecursively(single)->get("b").string(), "2");
}

TEST_F(BaseServiceTest, ChildTextsByName) {
    auto element = root("<r resultCode=\"0\"><k>1</k><k>2</k><m>x</m></r>");
    auto all = std::make_shared<Dict>();
    service.parseElementStringValue(element, all);
    EXPECT_EQ(all->get("k").string(), "2");
    EXPECT_EQ(all->get("m").string(), "x");

    auto named = std::make_shared<Dict>();
    service.parseElementStringValueWithName(element, "k", named);
    // A name that isn't there adds no key, not even an empty one, so the size stays 1.
    service.parseElementStringValueWithName(element, "absent", named);
    EXPECT_EQ(named->size(), 1u);
    EXPECT_EQ(named->get("k").string(), "2");
}

}  // namespace
