#pragma once

#include <memory>
#include <string>

#include "Classes/cloudtree/CloudFoldModel.h"

// The reply the service gives to the first page of a folder of photos, with
// its fields as the service writes them and Chinese names, and the tree the
// folder is listed into, for the benchmarks of what is made of a large folder.
class FolderReply {
public:
    // A root "/root" holding the folder, never listed yet.
    static velora::app::CloudFoldModelRef rootHolding(const std::string& folderID) {
        using velora::app::CloudFoldModel;
        const velora::platform::Dict empty;
        auto root = std::make_shared<CloudFoldModel>();
        root->initWithDic(&empty);
        root->setFoldIDString("root");
        root->setFoldPathString("/root");
        auto folder = std::make_shared<CloudFoldModel>();
        folder->initWithDic(&empty);
        folder->setFoldIDString(folderID);
        folder->setFoldPathString("/root/" + folderID);
        root->subFoldArray().push_back(folder);
        return root;
    }

    static std::string firstPage(long count, const std::string& folderID) {
        std::string reply = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><result resultCode=\"0\"><getDiskResult>" +
                            field("parentCatalogID", folderID) + field("nodeCount", std::to_string(count)) +
                            "<contentList length=\"" + std::to_string(count) + "\">";
        for (long i = 0; i < count; ++i) {
            const std::string id = "1a11" + std::to_string(1000000000 + i);
            const std::string address = "http://127.0.0.1:8080/storageWeb/servlet/downloadServlet?contentID=" + id;
            reply += "<contentInfo>" + field("contentID", id) + field("digest", "9e107d9d372bb6826bd81d3542a419d6") +
                     field("contentName", "照片 " + std::to_string(i) + ".jpg") + field("parentCatalogId", folderID) +
                     field("contentSize", std::to_string(1024 + i)) + field("contentDesc", "") +
                     field("contentType", "1") + field("contentTAGList", "") +
                     field("thumbnailURL", address + "&amp;size=small") +
                     field("bigthumbnailURL", address + "&amp;size=big") + field("presentURL", address) +
                     field("uploadTime", "20131203104500") + field("updateTime", "20131203104500") +
                     field("contentSuffix", "jpg") + "</contentInfo>";
        }
        return reply + "</contentList></getDiskResult></result>";
    }

private:
    static std::string field(const char* name, const std::string& text) {
        return std::string("<") + name + ">" + text + "</" + name + ">";
    }
};
