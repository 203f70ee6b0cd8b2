/*
 * Fills the cloud's store directly and puts request bodies to the same cloud as plain strings,
 * with parsed replies coming back. A failed store call is recorded as a test failure without
 * stopping the test.
 */
#include "support/loopback/LoopbackCloudFixture.h"
#include "tests/support/system/Namespace.h"

namespace velora::testsupport {

XmlRequest LoopbackCloudFixture::ask(const std::string& body) {
    auto reply = XmlRequest::parse(cloud.answer(body));
    EXPECT_TRUE(reply) << "the reply is not XML";
    return *reply;
}

std::string LoopbackCloudFixture::resultCode(const XmlRequest& reply) {
    return reply.attribute("resultCode");
}

std::string LoopbackCloudFixture::folder(const std::string& name, const std::string& parentID) {
    // An empty parent means the top catalog.
    auto made = store().createCatalog(parentID.empty() ? store().topCatalogID() : parentID, name);
    EXPECT_EQ(made.code, CloudStore::kOK);
    return made.value.catalogID;
}

std::string LoopbackCloudFixture::file(const std::string& name, const std::string& bytes,
                                       const std::string& parentID) {
    // Here the parent is passed on as given, so unlike for a folder the caller must name one.
    auto added = store().addContent(parentID, name, Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(added.code, CloudStore::kOK);
    return added.value.contentID;
}

}  // namespace velora::testsupport
