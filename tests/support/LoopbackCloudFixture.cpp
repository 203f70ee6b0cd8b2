/*
 * Helpers that put folders and files straight into the loopback cloud's store and read its answers
 * to raw request bodies as XML.
 */
#include "support/LoopbackCloudFixture.h"

#include "formats/Utility.h"

RequestXml LoopbackCloudFixture::ask(const std::string& body) {
    auto reply = RequestXml::parse(cloud.answer(body));
    EXPECT_TRUE(reply) << "the reply is not XML";
    return *reply;
}

std::string LoopbackCloudFixture::resultCode(const RequestXml& reply) {
    return reply.attribute("resultCode");
}

std::string LoopbackCloudFixture::folder(const std::string& name, const std::string& parentID) {
    // An empty parentID means the top catalog here; file() passes its own on unchanged.
    auto made = store().createCatalog(parentID.empty() ? store().topCatalogID() : parentID, name);
    EXPECT_EQ(made.code, CloudStore::kOK);
    return made.value.catalogID;
}

std::string LoopbackCloudFixture::file(const std::string& name, const std::string& bytes,
                                       const std::string& parentID) {
    const CloudStore::UploadRequest request{name, static_cast<std::int64_t>(bytes.size()), Utility::md5Encode(bytes),
                                            "", {}};
    auto task = store().createUploadTask(parentID, std::nullopt, {request});
    EXPECT_EQ(task.code, CloudStore::kOK);
    // Only a file the store still needs has its bytes sent, all in one chunk; the content ID comes
    // from the task either way.
    if (task.value.files.front().needUpload) {
        store().storeChunk(task.value.taskID, name, 0, Bytes(bytes.begin(), bytes.end()));
    }
    return task.value.files.front().contentID;
}
