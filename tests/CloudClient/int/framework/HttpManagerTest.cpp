#include "CloudClient/int/framework/HttpManager.h"

#include <gtest/gtest.h>

using namespace velora::cloud;

namespace {

TEST(HttpManagerTest, BoundaryOfAMultipartRelatedContentType) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"multipart/related; boundary=\"abc\"", "abc"},
        {"multipart/related; type=\"text/xml\"; boundary=\"----=_Part_1\"; start=\"<x>\"", "----=_Part_1"},
        {"multipart/related; boundary=abc", std::nullopt},
        {"multipart/related; boundary=\"abc", std::nullopt},
        {"text/xml; boundary=\"abc\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [contentType, boundary] : cases) {
        EXPECT_EQ(HttpManager::boundaryOf(contentType), boundary) << contentType;
    }
}

TEST(HttpManagerTest, HeaderTraceMasksTheCredentials) {
    auto header = Dict::make({{"Authorization", "Basic c2VjcmV0"}, {"Range", "bytes=0-9"}});
    auto masked = HttpManager::maskedHeaders(header);
    EXPECT_EQ(masked->get("Authorization").string(), HttpManager::kMask);
    EXPECT_EQ(masked->get("Range").string(), "bytes=0-9");
    EXPECT_EQ(header->get("Authorization").string(), "Basic c2VjcmV0");
}

}  // namespace
